-- Globals of every script state: the host calls reload() whenever the state is
-- made, init() once per run, and initialized() after the game variables are reset.
function reload() end
function init() end
function initialized() end
