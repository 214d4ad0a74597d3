-- W1 integer loop.
local s = 0
for j = 1, 2000 do
  for i = 1, 5000 do
    s = (s + i * 3) % 16381
  end
end
print(s)
