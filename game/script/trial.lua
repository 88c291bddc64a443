-- The start-up script. The host calls _trial_jump_(label) when the script starts
-- at a label, then _trial_loop_(label) every frame; the loop answers nil to wait,
-- or a code ("c" call, "e" exec, "j" jump, "r" return) with a script and a label.
--
-- The labels "top" and "restart" first show the title (title.lua holds its buttons'
-- labels; a replay shows it only with QUENLOW_SAMPLE_TITLE=1); "New game" ends it.
-- Then both play the opening scene (opening.lua): the opening picture
-- (bmp/visual/opening.png, drawn by make_visual_art.py) fades in, Aya speaks two
-- pages in the message window, typed at the text speed (Enter, a left click or the
-- wheel shows the rest of a page, then reads on), and the picture fades out; Ruri
-- joins as a companion (the barn lists her), and Aya gets her wooden sword, worn (a
-- replay only with QUENLOW_SAMPLE_GEAR=1): the belongings show it with her icon, and
-- its command window offers to take it off; she also carries an appraisal scroll and
-- a murky potion nobody knows yet. After the cave mouth (cave_mouth.lua) the story
-- goes down into the dungeon (dungeon.lua). A recorded replay shows the scene without
-- its fades and goes down one second after the script started; its replay script
-- presses Enter to read the two pages.
--
-- The label "visit" is the camp visit between the third and the fourth floor: the
-- dungeon hands over to it when the third floor is left, and it goes back down when
-- the last camp has closed. The camps open over the camp's picture, after a line of
-- Aya's (not in a replay). The script is held while a camp is open; when it has
-- closed (Escape), the script logs how. Where a camp needs more money than the purse
-- holds, a trader gives it first and says so in a line of the message window (a
-- replay only logs "trial: the traders give N money"). First the shop (_DAT_Camp(2, {herb, bun}))
-- with at least 120 money in the purse: "Buy" lists the goods with their prices, a
-- decided row asks how many, and the money block shows the price and what is left;
-- "Sell" offers the belongings back; its "Result" is logged (1 sold, 2 bought, 3
-- both). Then the storage (_DAT_Camp(4)): "Entrust" puts spare items away (one, or
-- the whole stack with Ctrl), "Withdraw" takes them back; meanwhile Ruri is readied
-- for the barn (youriki points for her first rank, money for a level and that rank).
-- Then the barn (_DAT_Camp(7)) with 40 youkon in the stock: "Youkon" lists Ruri; her
-- row opens "Distribute", "Return" and "Back": the grid gives her youkon in steps of
-- 5 to three stats, and "Return" takes back what she holds; "Build-up" raises her a
-- level and "Youriki" gives her rank 1. Then the refinery (_DAT_Camp(3)) with at
-- least 3000 money: "Refine" lists the belongings with the sword in white, and a
-- decided level count raises it for its price. Last the rest camp (_DAT_Camp(1)):
-- its command list with the money and youkon block, saving allowed (system flag 1)
-- at a save point whose label is "descend": its "Save" writes the game to the next
-- automatic slot and closes the camp ("Result" 1; 0 closed, 2 load chosen, which
-- opens the load screen); after a save a message box says where it was kept. Loading that save starts this script at "descend", which
-- goes down to the floor the visit was made before. A replay opens only the camps
-- asked for: the shop with QUENLOW_SAMPLE_SHOP=1, the storage and the refinery with
-- QUENLOW_SAMPLE_GEAR=1, the barn with QUENLOW_SAMPLE_BARN=1 and the rest camp with
-- QUENLOW_SAMPLE_REST=1; QUENLOW_SAMPLE_VISIT=1 (dungeon.lua) reaches the visit
-- without the first three floors. In the dungeon, reading the scroll from the
-- belongings opens the list of what it can appraise, and the rest camp's "At your
-- feet" offers to pick up, use, throw or swap the item lying under the heroine.
-- The label "menu" shows a small menu: _select(id, cancel allowed, start cursor,
-- texts 1 to 16; nil for the unused ones: every argument is required) opens it, the
-- script is not stepped while it is open, and the answer is in the game variable
-- "Result" (the row, or -1 for a cancel) at the next step. The menu opens once the
-- scene has run its first 60 frames.

local choices = { "Enter the dungeon", "Rest at the camp", "Look at the map", "Save the journey" }
local replay = os.getenv("QUENLOW_REPLAY_SEED") ~= nil
-- QUENLOW_SAMPLE_DIRECT=1 goes straight down into the dungeon: the idle benchmark
-- stands there without keys.
local direct = os.getenv("QUENLOW_SAMPLE_DIRECT") == "1"
-- QUENLOW_SAMPLE_ENDING=1 plays the closing scene at once (closing.lua), then the
-- credits and the title.
local ending_first = os.getenv("QUENLOW_SAMPLE_ENDING") == "1"
local rest_first = not replay or os.getenv("QUENLOW_SAMPLE_REST") == "1"
local shop_first = not replay or os.getenv("QUENLOW_SAMPLE_SHOP") == "1"
local gear_first = not replay or os.getenv("QUENLOW_SAMPLE_GEAR") == "1"
local barn_first = not replay or os.getenv("QUENLOW_SAMPLE_BARN") == "1"
local with_title = not replay or os.getenv("QUENLOW_SAMPLE_TITLE") == "1"
local title_shown = false
local title_done = false
local frames = 0
local started = nil
local asked = false
local start = 0
-- The camp visit: the next of its stages, and the one whose camp is open.
local visit_arrived = false
local visit_next = 1
local visit_open = nil
-- The money of the next stage has been given (and told).
local visit_paid = false

function _trial_exist_(label)
  return label == "top" or label == "restart" or label == "menu" or label == "visit" or
         label == "descend"
end

function _trial_jump_(label)
  frames = 0
  asked = false
  start = 0
  started = nil
  visit_arrived = false
  visit_next = 1
  visit_open = nil
  visit_paid = false
  opening_reset()
  cave_mouth_reset()
  title_shown = false
  title_done = false
  -- Saving starts at the cave mouth: the title and the opening offer none, also
  -- after a way back to the title, which leaves saving allowed.
  if label == "top" or label == "restart" then _SetSystemFlag(1, false) end
  print("trial: " .. label)
end

_include("opening")
_include("cave_mouth")

-- The title (its buttons run the labels of title.lua): shown once per start of the
-- label; the story starts when it has ended with "New game" (Result 1), or at once
-- when its layout cannot be used.
local function title_open()
  print("trial: stage title")
  InitTitle()
  BeginAddTitleItem()
  local made = _AddTitleItem("title_layout", -1, "title_track")
  EndAddTitleItem()
  if not made then
    print("trial: no title layout")
    return false
  end
  _ExecTitle()
  print("trial: the title is shown")
  return true
end

-- True once the story is to start; the script does not step while the title is up.
local function title_step()
  if title_done then
    return true
  end
  if not title_shown then
    title_shown = true
    title_done = not title_open()
    return title_done
  end
  title_done = GetVar("Result") == 1
  return title_done
end

-- The heroine's wooden sword, put into the belongings and worn, an appraisal scroll
-- and a murky potion nobody knows yet (once: a restart finds the sword).
local function give_sword()
  if DAT_HasItem(0x07000001) then return end
  if _DAT_MakeItem(0x07000001, 1, 0, 16) and DAT_AddItem() and DAT_SelectItem(-1) then
    DAT_Equip(400)
    print("trial: Aya wears her wooden sword")
  end
  if _DAT_MakeItem(0x06000003, 2, 0, 16) then DAT_AddItem() end
  if _DAT_MakeItem(0x06000004, 1, 0, 8) then DAT_AddItem() end
  DAT_UnselectItem()
end

-- Ruri joins the party as a companion ("valet") before the camps, so that the barn
-- lists her; the dungeon finds her record and keeps it.
local function join_companion()
  if BTL_GetValetLevel(600) >= 1 then return end
  BTL_AddValet(600)
  -- A new companion record starts at level 0: she joins at level 1.
  if BTL_GetValetLevel(600) < 1 then BTL_SetValetLevel(600, 1) end
  BTL_SetValetActive(600, true)
end

-- Before the barn: Ruri has gathered the youriki points of her first rank on the way
-- (once: a raised Ruri keeps what she has); the money for the barn is the storage
-- stage's gift.
local function ready_companion_for_raising()
  if BTL_GetValetYourikiRank(600) >= 1 then return end
  if BTL_GetValetYouriki(600) < 10 then BTL_SetValetYouriki(600, 10) end
end

-- Fills the purse up to `least` money: the money given, 0 when it held that much.
local function top_up_purse(least)
  local held = DAT_GetSigned(3)
  if held >= least then return 0 end
  DAT_SetSigned(3, least)
  return least - held
end

-- Money given is told as every gift is: a trader's line in the message window (true:
-- the script waits for the page); a replay only logs it.
local function tell_money(given, words)
  print("trial: the traders give " .. given .. " money")
  if replay then return false end
  _name("Trader")
  _text("Here is " .. given .. " money " .. words[1])
  _text(words[2])
  _page(6, 0, false)
  return true
end

-- Down into the cave, at the floor the dungeon keeps.
local function into_dungeon()
  print("trial: stage dungeon")
  return "e", "dungeon", "top"
end

-- The camp visit's stages in order, each with its switch: `open` opens its camp
-- (true) or passes it by (false), `closed` tells how it closed (true: wait a step).
-- A stage's `gift` gives money before its camp opens (the money given) and `words`
-- say what for, in the two lines of the trader's page.
local visit_stages = {
  { wanted = shop_first,
    gift = function() return top_up_purse(120) end,
    words = { "for the goblins' trinkets.", "Spend it at my stall." },
    open = function()
      print("trial: the shop opens")
      _DAT_Camp(2, { 0x06000001, 0x06000002 })
      return true
    end,
    closed = function() print("trial: the shop closed with Result " .. GetVar("Result")) end },
  { wanted = gear_first,
    -- The price of a level and of Ruri's first rank, so that the barn's "Build-up"
    -- and "Youriki" can raise her (not once she is raised).
    gift = function()
      if BTL_GetValetYourikiRank(600) >= 1 then return 0 end
      return top_up_purse(2000)
    end,
    words = { "for your finds.", "The barn can raise Ruri with it." },
    open = function()
      ready_companion_for_raising()
      print("trial: the storage opens")
      _DAT_Camp(4)
      return true
    end,
    closed = function() print("trial: the storage closed") end },
  { wanted = barn_first,
    open = function()
      -- The youkon gathered on the way wait in the stock, and Ruri already holds a
      -- few, so that both giving and taking back can be tried.
      if BTL_GetYoukon() < 40 then BTL_SetYoukon(40) end
      if _BTL_GetValetYoukon(600, 4) == 0 then BTL_AddValetYoukon(600, 1, 5) end
      print("trial: the barn opens")
      _DAT_Camp(7)
      return true
    end,
    closed = function()
      print("trial: the barn closed with " .. BTL_GetYoukon() .. " youkon in the stock")
    end },
  { wanted = gear_first,
    -- 3000 money raise the sword by two levels.
    gift = function() return top_up_purse(3000) end,
    words = { "for the cave's ore.", "The refinery can hone your sword with it." },
    open = function()
      print("trial: the refinery opens")
      _DAT_Camp(3)
      return true
    end,
    closed = function() print("trial: the refinery closed with Result " .. GetVar("Result")) end },
  { wanted = rest_first,
    open = function()
      -- Saving is allowed here: the camp's "Save" hands the saving to this script,
      -- which writes this save point, whose label takes a loaded game back down into
      -- the cave.
      _SetSystemFlag(1, true)
      _save("The camp before 4F", "descend", false)
      print("trial: the rest camp opens")
      _DAT_Camp(1)
      return true
    end,
    closed = function()
      local result = GetVar("Result")
      print("trial: the rest camp closed with Result " .. result)
      -- The camp closes on "Save" with no word of its own: the script writes the
      -- save point to the automatic slots and says where the journey was kept. The
      -- box holds the script until it is closed.
      if result == 1 then
        _save("The camp before 4F", "descend", true)
        _Message("*Saved/The journey is kept on the load screen's Auto page.", true, 0.25)
        print("trial: the camp's save is told")
        return true
      end
      -- "Load" leaves the loading to the script: the load screen holds the script
      -- until it closes, and a game loaded from it replaces this one.
      return result == 2 and _LoadMenu()
    end },
}

-- One step of the visit: nil while a camp is open, the way down once all are done.
-- It starts at the camp's picture (bmp/visual/camp.png, drawn by make_visual_art.py),
-- where Aya says a line first (not in a replay).
local function visit_step()
  if not visit_arrived then
    visit_arrived = true
    print("trial: stage camp")
    _layer("camp", "", 0, 0, 0, 0, -1, -1, -1)
    if not replay then
      _name("Aya")
      _text("Traders have made camp in this hollow, so deep down.")
      _text("We rest and stock up here before the fourth floor.")
      _page(5, 0, true)
      return nil, nil, nil
    end
  end
  if visit_open then
    local hold = visit_open.closed()
    visit_open = nil
    if hold then return nil, nil, nil end
  end
  while visit_next <= #visit_stages do
    local stage = visit_stages[visit_next]
    if stage.wanted and stage.gift and not visit_paid then
      visit_paid = true
      local given = stage.gift()
      if given > 0 and tell_money(given, stage.words) then return nil, nil, nil end
    end
    visit_paid = false
    visit_next = visit_next + 1
    if stage.wanted and stage.open() then
      visit_open = stage
      return nil, nil, nil
    end
  end
  return into_dungeon()
end

function _trial_loop_(label)
  if label == "top" and ending_first then
    ending_first = false
    print("trial: straight to the closing scene")
    return "e", "closing", "top"
  end
  if label == "top" and direct then
    print("trial: straight into the dungeon")
    return into_dungeon()
  end
  if label == "visit" then
    return visit_step()
  end
  if label == "descend" then
    print("trial: the camp's save goes on into the cave")
    return into_dungeon()
  end
  -- The title comes first (a replay shows it only with QUENLOW_SAMPLE_TITLE=1).
  if (label == "top" or label == "restart") and with_title and not title_step() then
    return nil, nil, nil
  end
  if label == "restart" then
    label = "top"
  end
  if label == "top" then
    -- The scene runs until its last step; a replay then waits out its first second.
    started = started or GetTimer()
    cave_mouth_music(replay)
    if not opening_step(replay) then
      return nil, nil, nil
    end
    if replay and GetTimer() - started < 1.0 - 1e-6 then
      return nil, nil, nil
    end
    join_companion()
    if gear_first then
      give_sword()
    end
    if not cave_mouth_step(replay) then
      return nil, nil, nil
    end
    print("trial: the opening scene has ended")
    return into_dungeon()
  end
  if frames < 60 then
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
