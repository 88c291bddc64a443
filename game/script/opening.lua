-- The opening scene, one step a call of opening_step(replay) from the start-up
-- script's loop; it answers true once the scene is over.
--
-- The scene functions never block: _wait("", seconds, false) holds the script for
-- that long, and _page(number, delay, mark_read) ends a page, after which the script
-- is not stepped until the player has read on. _name gives the speaker, _text queues
-- a line of the page ("[rrggbb]" colours a word and "[]" ends the colour), and
-- _layer and _effect show the picture and fade it (see trial.lua's notes on them).
-- _playvoice(name, force) speaks a line (voice/<name>.wav; the first letters name
-- the speaker's class: "La" Aya, "Mi" Ruri); _page's third argument true marks the
-- page read (save 900), so that a second run may skip it and shows it in the read
-- colour. _select(id, cancel allowed, start, texts 1 to 16) asks the player; the
-- answer is "Result" at the next step. A replay reads the pages and asks nothing.
-- _stand(name, place, seconds, ease) shows bmp/stand/<name> at a stage place (4 left,
-- 5 right; an empty name with place 1 clears them), _face(name) bmp/face/<name>
-- beside the message ("*" removes it, and so does a new _name: the face comes after
-- the name), _l2d_stand the same for an animated figure
-- (model/<name>/<name>.model3.json); _l2d_motion starts a motion group, _l2d_eyes
-- makes the figure look at the cursor and _l2d_touch answers a click on an area.
-- EFFTEST_Create(field, character) makes the developer's 3D field scene below the
-- script (the field mesh/<field>.x with its "_env" text and its "wayB" walking mesh,
-- the character a sprite of sprite/ or a mesh of mesh/), EFFTEST_SetExit(x, z, radius)
-- marks a circle of its ground as the way out, and EFFTEST_Begin brings it up: the
-- script is not stepped again until the walker steps into that circle ("Result" 2) or
-- a right click or Esc hands it back ("Result" 1).
--
-- Whatever the choice's answer, the story then walks the glade (mesh/glade.x, drawn by
-- make_glade_art.py) to its exit, the glowing path between two stones at its east
-- edge, and goes on to the cave mouth. The answer (1 to 3) stays in the game variable
-- "OpeningChoice" for the later scenes (the lantern gives Ruri a line at the cave
-- mouth). A replay asks nothing and skips the glade unless QUENLOW_SAMPLE_FIELD=1 is
-- set; with it, the replay answers the choice and walks to the exit with its keys.

local step = 0
local in_glade = false
local field_in_replay = os.getenv("QUENLOW_SAMPLE_FIELD") == "1"

-- The glade's exit: the end of the glowing path (make_glade_art.py's EXIT).
local EXIT_X, EXIT_Z, EXIT_RADIUS = 16.5, 0, 1.5
local answers = { "Go straight into the cave", "Light a lantern first", "Look around the glade" }

function opening_reset()
  step = 0
  in_glade = false
end

local function fade(to, seconds)
  _effect(4, to, 0, 0, 0, 0, 0, "", seconds, 1000)
end

-- The heroine walks the glade (mouse, arrows or pad; the camera turns with a right
-- drag and zooms with the wheel) until she reaches the exit or the player leaves.
local function enter_glade()
  print("trial: stage field")
  if EFFTEST_Create("glade", "UNIT\\ch001") and EFFTEST_SetExit(EXIT_X, EXIT_Z, EXIT_RADIUS) then
    in_glade = EFFTEST_Begin()
  end
  if not in_glade then
    print("trial: the glade could not be shown")
    EFFTEST_Release()
  end
end

local function leave_glade()
  if not in_glade then return end
  in_glade = false
  if GetVar("Result") == 2 then
    print("trial: the field walk reached the exit")
  else
    print("trial: the field walk was left")
  end
  EFFTEST_Release()
end

function opening_step(replay)
  local asks = not replay or field_in_replay
  step = step + 1
  if step == 1 then
    print("trial: stage opening")
    -- The picture fades in from clear; a replay shows it at once.
    _layer("opening", "", 0, 0, 0, 0, -1, -1, -1)
    if not replay then
      -- Flakes of light fall through the night (kind 0, the soft disc
      -- bmp/effect/circle_04 at one and a half times their size) in a box of 12
      -- around the particle camera's target, seen looking 20 degrees down; run
      -- ahead so that the sky is full from the start.
      _SceneSetInfo(0, 1, 1.5, 1, "circle_04")
      _SceneSetArea(12, 10, -10)
      _SceneSetCamera(0, 0, 20, 0)
      _SceneExec(true)
      fade(0, 1000)
      fade(1, 1.0)
      _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 1000)
      _wait("", 1.0, false)
    end
  elseif step == 2 then
    print("trial: the opening scene shows its first page")
    -- Aya stands on the left with her face beside her lines; Ruri is an animated
    -- figure on the right (model/s_ruri) that breathes, blinks, follows the cursor
    -- and answers a click on her head or body with a nod and a line.
    _stand("s_aya", 4, 0, 0)
    _l2d_stand("s_ruri", 5, 0, 0)
    _l2d_motion("Idle", "s_ruri", 2)
    _l2d_eyes(true, "s_ruri")
    _l2d_touch("Head", "Tap", "Mi_0001", "s_ruri")
    _l2d_touch("Body", "Tap", "Mi_0001", "s_ruri")
    _name("Aya")
    _face("aya")
    _playvoice("La_0001", false)
    _text("The moon is up, and [ffd080]the cave[] lies open below.")
    _text("Whatever took the village lanterns went down there.")
    _page(1, 0, true)
  elseif step == 3 then
    _name("Aya")
    _face("aya")
    _playvoice("La_0002", false)
    _text("Ruri, stay close behind me.")
    _text("We go down together, and we come back together.")
    _page(2, 0, true)
  elseif step == 4 then
    if asks then
      _select(1, false, 0, answers[1], answers[2], answers[3],
              nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil)
    end
  elseif step == 5 then
    -- The answer is remembered (a replay that asks nothing takes the first).
    local answer = asks and GetVar("Result") + 1 or 1
    if answer < 1 or answer > #answers then answer = 1 end
    SetVar("OpeningChoice", answer)
    print("trial: the choice was " .. answer)
  elseif step == 6 then
    -- The characters leave with the scene; the path to the cave runs through the glade.
    _face("*")
    _stand("", 1, 0, 0)
    _SceneRelease()
    _l2d_stand("", 1, 0, 0)
    if not replay then
      fade(0, 1.0)
      _effect(10, 0, 0, 0, 0, 0, 0, "", 0, 1000)
      _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 1000)
      _wait("", 1.0, false)
    end
  elseif step == 7 and asks then
    enter_glade()
  elseif step == 8 and asks then
    leave_glade()
  else
    return true
  end
  return false
end
