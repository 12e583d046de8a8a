import Foundation

// Reads the joystick of the remote
struct Joystick {
    var x: Double = 0.0
    let deadZone = 0.1

    func isCentred() -> Bool {
        return abs(x) < deadZone
    }
}

let stick = Joystick(x: 0.25)
print("centred: \(stick.isCentred())")
