-- W3 strings.
local n = 0
local s
for k = 1, 10 do
  s = ""
  for i = 1, 2000 do
    s = s .. string.char(65 + i % 26)
  end
end
for j = 1, 100000 do
  local a = string.sub(s, 1, j % 16 + 1)
  local b = string.sub(s, j % 1990 + 1, j % 1990 + 5)
  n = n + #a + string.byte(b)
end
print(n)
