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
-- beside the message ("*" removes it), _l2d_stand the same for an animated figure
-- (model/<name>/<name>.model3.json); _l2d_motion starts a motion group, _l2d_eyes
-- makes the figure look at the cursor and _l2d_touch answers a click on an area.
-- EFFTEST_Create(field, character) makes the developer's 3D field scene below the
-- script (the field mesh/<field>.x with its "_env" text and its "wayB" walking mesh,
-- the character a sprite of sprite/ or a mesh of mesh/) and EFFTEST_Begin brings it
-- up: the script is not stepped again until a right click or Esc hands it back.

local step = 0
local in_glade = false

function opening_reset()
  step = 0
end

local function fade(to, seconds)
  _effect(4, to, 0, 0, 0, 0, 0, "", seconds, 1000)
end

function opening_step(replay)
  step = step + 1
  if step == 1 then
    -- The picture fades in from clear; a replay shows it at once.
    _layer("opening", "", 0, 0, 0, 0, -1, -1, -1)
    if not replay then
      -- Flakes of light fall through the night (kind 0, the soft disc
      -- bmp/effect/par01 at one and a half times their size) in a box of 12
      -- around the particle camera's target, seen looking 20 degrees down; run
      -- ahead so that the sky is full from the start.
      _SceneSetInfo(0, 1, 1.5, 1, "par01")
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
    _face("aya")
    _l2d_stand("s_ruri", 5, 0, 0)
    _l2d_motion("Idle", "s_ruri", 2)
    _l2d_eyes(true, "s_ruri")
    _l2d_touch("Head", "Tap", "Mi_0001", "s_ruri")
    _l2d_touch("Body", "Tap", "Mi_0001", "s_ruri")
    _name("Aya")
    _playvoice("La_0001", false)
    _text("The moon is up, and [ffd080]the cave[] lies open below.")
    _text("Whatever took the village lanterns went down there.")
    _page(1, 0, true)
  elseif step == 3 then
    _name("Aya")
    _playvoice("La_0002", false)
    _text("Ruri, stay close behind me.")
    _text("We go down together, and we come back together.")
    _page(2, 0, true)
  elseif step == 4 then
    if not replay then
      _select(1, false, 0, "Go straight into the cave", "Light a lantern first",
              "Look around the glade", nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil)
    end
  elseif step == 5 then
    if not replay and GetVar("Result") == 2 then
      -- The heroine walks the glade (mouse, arrows or pad; the camera turns with a
      -- right drag and zooms with the wheel) until a right click or Esc.
      if EFFTEST_Create("glade", "UNIT\\ch001") then
        in_glade = EFFTEST_Begin()
      else
        EFFTEST_Release()
      end
    elseif not replay and GetVar("Result") == 1 then
      _name("Ruri")
      _playvoice("Mi_0001", false)
      _text("I have one. Hold still while I light it.")
      _page(3, 0, true)
    end
  elseif step == 6 then
    if in_glade then
      EFFTEST_Release()
      in_glade = false
    end
    -- The characters leave with the scene.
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
  else
    return true
  end
  return false
end
