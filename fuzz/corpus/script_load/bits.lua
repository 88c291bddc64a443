local x = bit32.band(0xFF, 0x0F)
local s = string.format('%d %s', x, tostring(nil))
return flag32.up(1, 2) + #s
