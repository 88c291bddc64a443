function _main_jump_(label) end
function _main_loop_(label)
  if label == 'top' then return 'c', 'other', 'here' end
  return nil
end
local t = {1, 2, x = 'y'}
for k, v in pairs(t) do print(k, v) end
