#pragma once

#include "device_tools/serial/lib_serial_device_service.h"

#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "fixtures/serial_pty/pty_serial_board.h"

#include <memory>

// An ESP32 devkit plugged in: a simulated ROM loader behind a pseudo-terminal, which the
// application's own serial service lists as a CP210x bridge (the devkit's). The service
// goes back to the machine's own ports when it is unplugged.
struct PluggedEsp32Devkit {
    PluggedEsp32Devkit()
    {
        if (board.isOpen())
            LibSerialDeviceService::bindInstance(ptyBoardAsUsbAdapter(board, 0x10C4, 0xEA60));
    }
    ~PluggedEsp32Devkit() { LibSerialDeviceService::bindInstance(libSerialPortApi()); }

    std::shared_ptr<EspRomSimulator> rom = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
    PtySerialBoard board{rom, 4096};
};
