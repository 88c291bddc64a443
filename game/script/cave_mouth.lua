-- At the cave mouth: the opening's music, an omen drawn by lot and shown in a message
-- box, and the save point before the dungeon. trial.lua calls cave_mouth_music(replay)
-- while the opening runs and cave_mouth_step(replay) after the camps, until it answers
-- true; cave_mouth_reset() starts it over.
--
-- _playmusic(number, mode, volume %) plays music\bgmNNa.wav; mode 2 goes on with the
-- loop bgmNNb.wav over and over (both made by game/make_music.py). _setlot(value,
-- weight) adds to the lottery, _getlot() draws a value by its weight (-1 when the
-- weights add up to nothing), _totallot() is their sum and _clearlot() empties it.
-- _Message(text, modal, y) opens a message box at y (a fraction of the screen's
-- height): "/" starts a new line, a line starting with "*" is a heading; Enter, a
-- click or the wheel close it, and the backlog keeps its text. _SetSystemFlag(1, true)
-- allows saving; _save(title, label, auto-save) marks the save point whose state the
-- menu bar's save commands (F-keys and the quick save) write. A replay draws nothing
-- and plays no music, so that its dungeon is the same on every run. When the opening's
-- answer (the game variable "OpeningChoice") was the lantern, Ruri lights it here
-- first, in a replay too (its script reads the page on).

local step = 0
local playing = false

local omens = {
  "The wind from below is cold, but clean.",
  "Faint lights are moving deep inside.",
  "A village lantern lies broken at the entrance.",
}

function cave_mouth_reset()
  step = 0
  playing = false
end

function cave_mouth_music(replay)
  if playing or replay then return end
  playing = true
  _playmusic(1, 2, 80)
end

function cave_mouth_step(replay)
  step = step + 1
  if step == 1 then
    print("trial: at the cave mouth")
    if GetVar("OpeningChoice") == 2 then
      print("trial: Ruri lights the lantern")
      _name("Ruri")
      _playvoice("Mi_0001", false)
      _text("I have one. Hold still while I light it.")
      _page(3, 0, true)
      return false
    end
    step = 2
  end
  if step == 2 and not replay then
    _clearlot()
    _setlot(1, 3)
    _setlot(2, 2)
    _setlot(3, 1)
    local omen = _getlot()
    print("trial: the lot drew omen " .. omen .. " of weights " .. _totallot())
    _Message("*At the cave mouth/" .. omens[omen], true, 0.25)
    _name("Aya")
    _text("Whatever it means, we are going down.")
    _page(4, 0, false)
    return false
  end
  _SetSystemFlag(1, true)
  _save("The cave mouth", "top", false)
  print("trial: a save point at the cave mouth")
  return true
end
