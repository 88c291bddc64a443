-- The title's buttons (data-src/tables/title_layout.csv) run the labels of this
-- script when one is chosen; the title has already put the button's number in the
-- game variable "Result" (1 "New game", 2 "Continue", 3 "Settings", 4 "Quit"). The
-- start-up script (trial.lua) shows the title and starts the story once the title has
-- ended.
--
-- Each label runs over the frozen title and returns to it: "new_game" ends the title
-- (the start-up script then goes on), "continue" opens the load screen (a loaded save
-- takes the game to its save point), "settings" opens the game's settings sheet
-- (_OpenConfig: a dialog of its own, closed with its button) and comes back to the
-- title, "quit" asks whether to quit the game.

function _title_exist_(label)
  return label == "new_game" or label == "continue" or label == "settings" or label == "quit"
end

function _title_jump_(label)
end

function _title_loop_(label)
  if label == "new_game" then
    print("title: New game")
    ExitTitle()
  elseif label == "continue" then
    print("title: Continue")
    if not _LoadMenu() then
      print("title: no load screen")
    end
  elseif label == "settings" then
    print("title: Settings")
    _OpenConfig()
    print("title: the settings are closed")
  elseif label == "quit" then
    print("title: Quit")
    _QuitGame(false)
  end
  -- The title listens again (or ends at its next update), with no button lit: the
  -- chosen one is done with, and the pointer or the keys light the next.
  InitMouse()
  ActiveMouse()
  return "r", nil, nil
end
