-- W2 real arithmetic: 5,000,000 steps in two nested loops.
local x = 0.0
for j = 1, 1000 do
  for i = 1, 5000 do
    x = x * 1.000001 + 0.5
  end
end
print(string.format("%.9g", x))
