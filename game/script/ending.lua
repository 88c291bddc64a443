-- The ending: once the cave's last floor is clear the dungeon script executes this
-- one. The ending's tune starts (music\bgm02a.wav, once) and the credits roll in
-- time with it over black (_BeginStaffroll(name, black): data\ending.dat, built from
-- data-src/rolls/ending.txt). The roll runs as its own process above this script,
-- so the next step comes once it has faded out: its last frame stays behind as the
-- background, and the journey returns to the start-up script's menu. From their
-- second showing on the credits can be skipped (Escape or the right button) or sped
-- up (Control); the first time they play through.

local rolled = false

function _ending_exist_(label)
  return label == "top"
end

function _ending_jump_(label)
  rolled = false
end

function _ending_loop_(label)
  if not rolled then
    rolled = true
    print("ending: the credits roll")
    _playmusic(2, 0, 80)
    if not _BeginStaffroll("ending", true) then
      print("ending: the credits could not be read")
    end
    return nil, nil, nil
  end
  print("ending: the credits have rolled")
  return "e", "trial", "menu"
end
