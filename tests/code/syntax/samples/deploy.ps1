# Copies the firmware to the board
$port = "COM3"
$retries = 3
function Send-Firmware {
    param([string]$Path)
    Write-Host "sending $Path to $port"
}
if ($retries -gt 0) { Send-Firmware -Path "motor.hex" }
