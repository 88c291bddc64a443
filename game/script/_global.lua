-- Globals of every script state: the host calls reload() whenever the state is
-- made, init() once per run, initialized() after the game variables are reset, and
-- load_init() once a saved game has been loaded.
function reload() end
function init() end
function initialized() end
function load_init() end
