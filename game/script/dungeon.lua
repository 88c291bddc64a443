-- The dungeon: a random floor of the cave with the heroine, her companion, a few
-- kinds of enemies, items and traps. The battle runs as its own process over this
-- script, so the loop is stepped again only once the battle has ended: then the
-- floor is released and the next one (or, after a defeat, the first one again) is
-- set up.
--
-- Once the floor is clear the battle calls the script win_event.lua, which sets the
-- result 2 and releases the battle. Leaving the third floor (cleared or by the
-- stairs) hands over to the start-up script's camp visit (trial.lua, label "visit"),
-- which comes back here for the fourth floor. The fifth and last floor has no stairs:
-- the goblin chief waits there, and only a cleared floor, the chief beaten with the
-- rest, leads out of the cave to the closing scene (closing.lua), the credits
-- (ending.lua) and the title.
--
-- Each floor starts at a save point ("top"); while saving is allowed the battle
-- keeps that save image current after every turn. Loading a save restarts this
-- script at "top", where a battle waiting in the loaded game is rebuilt instead of
-- a new floor. The floor to go down to is kept in the game variable "CaveFloor"
-- (saved with the game), so that a save made between floors, such as the camp
-- visit's, goes on at the floor it was made before.

local HEROINE, COMPANION = 400, 600
local FIRST_FLOOR, LAST_FLOOR = 0x100, 0x104
local STAIRS = 0x01000011
-- The third floor is a hall of fixed size, where a goblin carries a herb and drops
-- it when it falls.
local HALL, GOBLIN, HERB = 0x102, 502, 0x06000001
-- The last floor's boss.
local CHIEF = 505
local ANYWHERE = -2147483648
-- The heroine's whirlwind, put on shortcut key 2 beside the herb on key 1 when the
-- cave is entered (the shortcut list shows them; the player may move them).
local WHIRLWIND = 0x10000052
local keys_given = false

local floor = FIRST_FLOOR
local running = false
local seeded = false
-- QUENLOW_SAMPLE_VISIT=1 passes the first three floors: the cave starts with the
-- camp visit before the fourth (a recorded replay reaches the camps at once).
local visit_first = os.getenv("QUENLOW_SAMPLE_VISIT") == "1"
-- QUENLOW_SAMPLE_STAIRS=1 puts every floor's stairs, the last floor's too, on the cell
-- right of the start, so that a replay walks down the whole cave with Right and Y.
local stairs_beside = os.getenv("QUENLOW_SAMPLE_STAIRS") == "1"

-- The floor to go down to, kept where a save finds it.
local function set_floor(value)
  floor = value
  SetVar("CaveFloor", value)
end

local function kept_floor()
  local kept = GetVar("CaveFloor")
  if kept >= FIRST_FLOOR and kept <= LAST_FLOOR then return kept end
  return FIRST_FLOOR
end

function _dungeon_exist_(label)
  return label == "top"
end

-- Entering "top" again (after the win event returns) keeps the running battle;
-- otherwise the cave goes on at the kept floor (a loaded game's, or the one after
-- the camp visit).
function _dungeon_jump_(label)
  print("dungeon: " .. label)
  if not running then floor = kept_floor() end
end

-- The battle's seed words: a fresh floor each time (a recorded replay gives its own
-- seed, so that it meets the same floors; QUENLOW_SAMPLE_SEED gives one to a game
-- played by hand, whose test looks at a floor it knows).
local function new_seeds()
  if not seeded then
    math.randomseed(tonumber(os.getenv("QUENLOW_REPLAY_SEED")) or tonumber(os.getenv("QUENLOW_SAMPLE_SEED"))
                    or os.time())
    seeded = true
  end
  for i = 0, 3 do
    DAT_SetSigned(8 + i, math.random(1, 0x3FFFFFFF))
  end
end

-- The battle ends by itself once the floor is clear (the win event), or once the
-- heroine has fallen and the player has closed the box that says so (a rebuilt
-- battle brings its win event back itself).
local function run_floor(what)
  BTL_SetVisible(true)
  print("dungeon: " .. what .. " " .. _BTL_GetFloorNameEx(floor) .. ", enemies " .. BTL_GetEnemyCount())
  return _BTL_Run()
end

-- The heroine leads (game value 0 names the active player, whom the camp's status
-- block shows) with her companion beside her; the first time, her two shortcut keys.
local function enter_party()
  DAT_SetSigned(0, HEROINE)
  BTL_EnterPlayer(HEROINE)
  BTL_AddValet(COMPANION)
  -- A new companion record starts at level 0: she joins at level 1.
  if BTL_GetValetLevel(COMPANION) < 1 then BTL_SetValetLevel(COMPANION, 1) end
  BTL_SetValetActive(COMPANION, true)
  if not keys_given then
    keys_given = true
    _BTL_SetShortcut(0, HERB, 0)
    _BTL_SetShortcut(1, WHIRLWIND, 0)
  end
end

local function set_up_floor()
  _save("Cave", "top", false)
  enter_party()
  new_seeds()
  if _BTL_InitFloor(floor, 0, 0, false) == 0 then return false end
  if not _BTL_Initialize(false) then return false end
  if not _BTL_LoadStratum(false) then
    _BTL_Release()
    return "skip"
  end
  -- No cell given: the player starts in the middle of the start room.
  if not _BTL_SetPlayer(-2147483648, -2147483648, -1) then
    _BTL_Release()
    return false
  end
  _BTL_AddInitialEnemy(0, -2147483648)
  if floor == HALL then
    local goblin = _BTL_AddAnyUnit(GOBLIN, ANYWHERE, ANYWHERE, 0, 1, 0, 0, 0)
    if goblin ~= 0 and _DAT_MakeItem(HERB, 1, 0, 0) then _BTL_CarryEnemy(goblin) end
  end
  if floor == LAST_FLOOR then
    -- The chief stands somewhere on the last floor, and no stairs lead past him.
    if _BTL_AddAnyUnit(CHIEF, ANYWHERE, ANYWHERE, 0, 1, 0, 0, 0) ~= 0 then
      print("dungeon: the goblin chief guards the last floor")
    end
  end
  BTL_AddInitialItem()
  BTL_AddInitialTrap_(false)
  BTL_AddInitialStop()
  if floor ~= LAST_FLOOR or stairs_beside then
    -- The stairs to the next floor, somewhere away from the start (the extension
    -- value 0x80000001 is the exit "next").
    local x, z = ANYWHERE, ANYWHERE
    if stairs_beside then x, z = BTL_GetPlayerX() + 1, BTL_GetPlayerZ() end
    _BTL_AddAnyUnit(STAIRS, x, z, 0, -2147483647, 0, 0, 0)
  end
  BTL_Initialized()
  _BTL_ReserveWinEvent()
  return run_floor("floor")
end

-- A floor that cannot be built (the log says why) is passed over for the next one.
local function start_floor()
  for _ = FIRST_FLOOR, LAST_FLOOR do
    local started = set_up_floor()
    if started ~= "skip" then return started end
    print("dungeon: floor " .. floor .. " cannot be built; on to the next")
    set_floor(floor < LAST_FLOOR and floor + 1 or FIRST_FLOOR)
  end
  return false
end

-- A loaded game's battle, rebuilt where it was saved; the floor it stands on is the
-- game's current floor (game value 7).
local function resume_floor()
  if not BTL_RestoreData() then return false end
  local saved = DAT_GetSigned(7)
  if saved >= FIRST_FLOOR and saved <= LAST_FLOOR then set_floor(saved) end
  return run_floor("resumed floor")
end

-- After a battle: result 2 the floor was cleared, 4 the stairs were taken; anything
-- else (a defeat, a closed battle) starts the cave again. An ended battle hands the
-- top back to this script, whose next step lands here. "done" when the last floor
-- was left, "visit" when the hall was.
local function next_floor()
  local result = BTL_GetLatestResult()
  print("dungeon: the battle ended with " .. result)
  _BTL_Release()
  if result == 2 or result == 4 then
    if floor == LAST_FLOOR then
      set_floor(FIRST_FLOOR)
      return "done"
    end
    set_floor(floor + 1)
    if floor == HALL + 1 then return "visit" end
  else
    -- A fallen heroine starts the cave again as she first came: level 1, whole.
    _BTL_ResetStatus(true)
    set_floor(FIRST_FLOOR)
  end
end

function _dungeon_loop_(label)
  if visit_first then
    visit_first = false
    -- The party the passed floors would have entered, so that the camps show it.
    enter_party()
    set_floor(HALL + 1)
    print("dungeon: straight to the camp before the fourth floor")
    return "e", "trial", "visit"
  end
  if running then
    if BTL_IsActive() then return nil, nil, nil end
    running = false
    local left = next_floor()
    if left == "done" then
      print("dungeon: the cave is cleared")
      return "e", "closing", "top"
    elseif left == "visit" then
      print("dungeon: up to the camp before the fourth floor")
      return "e", "trial", "visit"
    end
  end
  BTL_SetLatestResult(0)
  if BTL_HasRestore() then
    running = resume_floor()
  else
    running = start_floor()
  end
  if not running then
    print("dungeon: the floor could not be set up")
    return "e", "trial", "menu"
  end
  return nil, nil, nil
end
