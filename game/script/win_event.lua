-- The battle's win event: the battle calls this script (with no label) once the
-- floor is clear. The call opens a script process over the battle (which keeps
-- running beneath the scene): the script records the result, releases the battle
-- and returns to the dungeon script beneath, which sets up the next floor.

function _win_event_exist_(label)
  return true
end

function _win_event_jump_(label)
  BTL_SetLatestResult(2)
  print("win_event: the floor is clear")
end

function _win_event_loop_(label)
  _BTL_Release()
  return "r", nil, nil
end
