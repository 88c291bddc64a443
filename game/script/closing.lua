-- The closing scene: once the goblin chief's floor is clear the dungeon script
-- executes this one. The closing picture (bmp/visual/closing.png, drawn by
-- make_visual_art.py: dawn over the hills, the cave behind and the village lanterns
-- lit again) fades in, Aya stands on the left and Ruri on the right, and three pages
-- are typed in the message window under the speaker's name (Enter, a left click or
-- the wheel shows the rest of a page, then reads on); when the opening's answer (the
-- game variable "OpeningChoice") was the lantern, Ruri remembers it. The picture
-- fades out and the credits follow (ending.lua). A recorded replay shows the scene
-- without its fades.
-- The scene functions are those of the opening (see opening.lua).

local replay = os.getenv("QUENLOW_REPLAY_SEED") ~= nil
local step = 0

function _closing_exist_(label)
  return label == "top"
end

function _closing_jump_(label)
  step = 0
  print("trial: stage closing")
end

local function fade(to, seconds)
  _effect(4, to, 0, 0, 0, 0, 0, "", seconds, 1000)
end

-- One step of the scene; true once it is over.
local function closing_step()
  step = step + 1
  if step == 1 then
    _layer("closing", "", 0, 0, 0, 0, -1, -1, -1)
    if not replay then
      fade(0, 1000)
      fade(1, 1.0)
      _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 1000)
      _wait("", 1.0, false)
    end
  elseif step == 2 then
    _stand("s_aya", 4, 0, 0)
    _l2d_stand("s_ruri", 5, 0, 0)
    _l2d_motion("Idle", "s_ruri", 2)
    _name("Aya")
    _face("aya")
    _text("The chief is down, and [ffd080]the lanterns[] are ours again.")
    _text("Look, Ruri: the first of them is already lit below.")
    _page(1, 0, true)
  elseif step == 3 then
    _face("*")
    _name("Ruri")
    if GetVar("OpeningChoice") == 2 then
      -- The lantern she lit at the cave mouth.
      _text("My lantern held out all the way down.")
    else
      _text("We went down together,")
    end
    _text("and we came back together. Just as you said.")
    _page(2, 0, true)
  elseif step == 4 then
    _name("Aya")
    _face("aya")
    _text("Then let us go home. The village will want its light")
    _text("back before the sun is fully up.")
    _page(3, 0, true)
  elseif step == 5 then
    _face("*")
    _stand("", 1, 0, 0)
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

function _closing_loop_(label)
  if not closing_step() then
    return nil, nil, nil
  end
  print("trial: the closing scene has ended")
  return "e", "ending", "top"
end
