-- W7 files: write 100,000 lines, read them back, count lines and characters.
local f = assert(io.open("w7.txt", "w"))
for k = 1, 100 do
  for i = 1, 1000 do
    f:write("abcdefghijklmnopqrst", "\n")
  end
end
f:close()
f = assert(io.open("w7.txt", "r"))
local lines, chars = 0, 0
for line in f:lines() do
  lines = lines + 1
  chars = chars + #line
end
f:close()
print(lines)
print(chars)
