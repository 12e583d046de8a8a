-- Starts the sensor loop of the board
local interval = 500
local name = "sonar"

local function read(pin)
  if pin == nil then
    return 0
  end
  return gpio.read(pin) * 2
end

print("reading " .. name, read(4))
