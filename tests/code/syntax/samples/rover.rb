require 'json'

# Keeps the rover's settings
class Rover
  attr_reader :name

  def initialize(name, speed = 0.5)
    @name = name
    @speed = speed
  end

  def to_json(*)
    { name: @name, wheels: 4 }.to_json
  end
end
