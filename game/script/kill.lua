-- The battle's defeat event: the battle calls this script (with no label) for every
-- enemy that falls, with the enemy's kind in "BtlParam" and 1 in "BtlResult" when the
-- defeat counts for the floor's result. The sample tells nothing of it: the script
-- returns at once and the battle goes on.

function _kill_exist_(label)
  return true
end

function _kill_jump_(label)
end

function _kill_loop_(label)
  return "r", nil, nil
end
