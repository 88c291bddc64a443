-- The start-up script. The host calls _trial_jump_(label) when the script starts
-- at a label, then _trial_loop_(label) every frame; the loop answers nil to wait,
-- or a code ("c" call, "e" exec, "j" jump, "r" return) with a script and a label.
--
-- The label "top" shows the opening picture (bmp/visual/opening.png, drawn by
-- make_visual_art.py), which fades in and out, and then goes down into the dungeon
-- (dungeon.lua); a recorded replay skips the picture and goes down after 60 frames.
-- The label "menu" shows a small menu: _select(id, cancel allowed, start cursor,
-- texts 1 to 16; nil for the unused ones: every argument is required) opens it, the
-- script is not stepped while it is open, and the answer is in the game variable
-- "Result" (the row, or -1 for a cancel) at the next step. The menu opens once the
-- scene has run its first 60 frames.

local choices = { "Enter the dungeon", "Rest at the camp", "Look at the map", "Save the journey" }
local replay = os.getenv("QUENLOW_REPLAY_SEED") ~= nil
-- Frames "top" waits: the opening picture's fades and hold take 3.5 seconds.
local top_frames = replay and 60 or 230
local frames = 0
local asked = false
local start = 0

function _trial_exist_(label)
  return label == "top" or label == "restart" or label == "menu"
end

function _trial_jump_(label)
  frames = 0
  asked = false
  start = 0
  print("trial: " .. label)
end

-- _layer(picture, layer, alpha, red, green, blue, priority, width, height) and
-- _effect(type, x, y, alpha, red, green, blue, name, seconds, ease): the picture
-- starts clear (a duration of 1000 is none), fades in over a second (type 4, x the
-- alpha), holds a second and a half (type 7 does nothing), fades out and ends (type
-- 10); type 0 hands these actions to the layer "BG".
local function show_opening()
  _layer("opening", "", 0, 0, 0, 0, -1, -1, -1)
  _effect(4, 0, 0, 0, 0, 0, 0, "", 1000, 1000)
  _effect(4, 1, 0, 0, 0, 0, 0, "", 1.0, 1000)
  _effect(7, 0, 0, 0, 0, 0, 0, "", 1.5, 1000)
  _effect(4, 0, 0, 0, 0, 0, 0, "", 1.0, 1000)
  _effect(10, 0, 0, 0, 0, 0, 0, "", 0, 1000)
  _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 1000)
end

function _trial_loop_(label)
  if label == "top" and frames == 0 and not replay then
    show_opening()
  end
  local wait = label == "top" and top_frames or 60
  if frames < wait then
    frames = frames + 1
    if frames == 60 then
      print("trial: " .. label .. " has run 60 frames")
    end
    return nil, nil, nil
  end
  if label ~= "menu" then
    return "e", "dungeon", "top"
  end
  if not asked then
    _select(1, true, start, choices[1], choices[2], choices[3], choices[4],
            nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil)
    asked = true
    return nil, nil, nil
  end
  local result = GetVar("Result")
  if result == 0 then
    print("trial: chose " .. choices[1])
    return "e", "dungeon", "top"
  elseif result >= 0 then
    print("trial: chose " .. choices[result + 1])
    start = result
  else
    print("trial: cancelled")
  end
  asked = false
  return nil, nil, nil
end
