-- W4 arrays: 10001 elements (index 0 to 10000), 500 summing passes.
local a = {}
for i = 0, 10000 do a[i] = 0 end
for i = 1, 10000 do
  a[i] = i % 100
end
local sum = 0
for p = 1, 500 do
  for i = 1, 10000 do
    sum = sum + a[i]
  end
end
print(sum)
