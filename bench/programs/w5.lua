-- W5 printing: 1 to 200000, one a line.
for i = 1, 200000 do
  print(i)
end
