-- The start-up script. The host calls _trial_jump_(label) when the script starts
-- at a label, then _trial_loop_(label) every frame; the loop answers nil to wait,
-- or a code ("c" call, "e" exec, "j" jump, "r" return) with a script and a label.

local frames = 0

function _trial_exist_(label)
  return label == "top" or label == "restart"
end

function _trial_jump_(label)
  frames = 0
  print("trial: " .. label)
end

function _trial_loop_(label)
  frames = frames + 1
  if frames == 60 then
    print("trial: " .. label .. " has run 60 frames")
  end
  return nil, nil, nil
end
