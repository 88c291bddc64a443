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

local step = 0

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
      fade(0, 1000)
      fade(1, 1.0)
      _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 1000)
      _wait("", 1.0, false)
    end
  elseif step == 2 then
    print("trial: the opening scene shows its first page")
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
              nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil)
    end
  elseif step == 5 then
    if not replay and GetVar("Result") == 1 then
      _name("Ruri")
      _playvoice("Mi_0001", false)
      _text("I have one. Hold still while I light it.")
      _page(3, 0, true)
    end
  elseif step == 6 then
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
