-- W6 calls: the procedure returns the parameter it writes back.
local function add_into(a, b)
  local c = a + b
  a = c
  return a
end
local total = 0
for j = 1, 1000 do
  local x = 0
  for i = 1, 1000 do
    x = add_into(x, 3)
  end
  total = total + x
end
print(total)
