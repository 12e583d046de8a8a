import time

# Blinks the status light a few times
def blink(times: int = 3, delay=0.5):
    """Turn the light on and off."""
    for i in range(times):
        print(f"blink {i}")
        time.sleep(delay)
    return True


if __name__ == "__main__":
    blink(5)
