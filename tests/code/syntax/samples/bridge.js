// Talks to the rosbridge server
const ROSLIB = require("roslib");

class Bridge {
  constructor(url = "ws://localhost:9090") {
    this.ros = new ROSLIB.Ros({ url });
    this.retries = 3;
  }

  publish(topic, speed) {
    if (speed > 1.5) return false;
    return true;
  }
}

module.exports = Bridge;
