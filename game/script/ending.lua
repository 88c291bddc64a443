-- The ending: the closing scene (closing.lua) executes this script once it is over.
-- The ending's tune starts (music\bgm02a.wav, once) and the credits roll in
-- time with it over black (_BeginStaffroll(name, black): data\ending.dat, built from
-- data-src/rolls/ending.txt). The roll runs as its own process above this script,
-- so the next step comes once it has faded out: then the game starts over from the
-- start-up script's "restart" label (_FromStartScript), which shows the title, where
-- "Continue" opens the load screen. From their second showing on the credits can be
-- skipped (Escape or the right button) or sped up (Control); the first time they play
-- through.

local rolled = false
local over = false

function _ending_exist_(label)
  return label == "top"
end

function _ending_jump_(label)
  rolled = false
  over = false
end

function _ending_loop_(label)
  if not rolled then
    rolled = true
    print("trial: stage staffroll")
    print("ending: the credits roll")
    _playmusic(2, 0, 80)
    if not _BeginStaffroll("ending", true) then
      print("ending: the credits could not be read")
    end
    return nil, nil, nil
  end
  if not over then
    over = true
    print("ending: the credits have rolled")
    -- The restart comes at the end of this update.
    _FromStartScript()
  end
  return nil, nil, nil
end
