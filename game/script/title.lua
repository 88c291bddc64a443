-- The sample's title screen, shown by the start-up script's "top" and "restart"
-- labels (trial.lua). Its pictures are bmp/title/*.png (game/make_title_art.py); the
-- layout and its tracks are data/title_layout.dat and data/title_track.dat, built
-- from data-src/tables/title_layout.csv and title_track.csv.
--
-- The title is a process of its own over the scene: the mouse, the arrow keys with
-- Enter and the pad choose one of its three buttons, and the choice comes back in the
-- game variable "Result": 1 "New game" (the story starts), 2 "Continue" (the load
-- screen opens; until there is one the title stays), 3 "Quit" (the game asks
-- whether to quit; answering No goes back to the title).

local title_shown = false
local title_done = false

function title_reset()
  title_shown = false
  title_done = false
end

-- Makes the title's state and items and starts it; false when the layout cannot be
-- used (then the story starts at once).
local function title_open()
  InitTitle()
  BeginAddTitleItem()
  local made = _AddTitleItem("title_layout", -1, "title_track")
  EndAddTitleItem()
  if not made then
    print("title: no title layout")
    return false
  end
  _ExecTitle()
  print("title: shown")
  return true
end

-- The choice has been answered: the title listens again.
local function title_listen()
  SetVar("Result", 0)
  InitMouse()
  ActiveMouse()
end

-- One step of the title; true once the story is to start.
function title_step()
  if title_done then
    return true
  end
  if not title_shown then
    title_shown = true
    if not title_open() then
      title_done = true
    end
    return title_done
  end
  local result = GetVar("Result")
  if result == 1 then
    print("title: New game")
    ExitTitle()
    title_done = true
    return true
  elseif result == 2 then
    print("title: Continue")
    if not _LoadMenu() then
      print("title: no load screen")
    end
    title_listen()
  elseif result == 3 then
    print("title: Quit")
    _QuitGame(false)
    title_listen()
  end
  return false
end
