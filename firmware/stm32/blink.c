// LED blink for an STM32F103C8 board ("Blue Pill"): the LED on PC13 changes state about
// every half second on the reset clock (internal 8 MHz oscillator). No C library: the
// image is the vector table and this code.
#include <stdint.h>

#define REG(address) (*(volatile uint32_t *)(address))
#define RCC_APB2ENR REG(0x40021018u)
#define GPIOC_CRH REG(0x40011004u)
#define GPIOC_ODR REG(0x4001100Cu)
#define RCC_APB2ENR_IOPCEN (1u << 4)
#define LED_PIN 13u

extern uint32_t _stack_top;
void Reset_Handler(void);
void Fault_Handler(void);

// Initial stack pointer, reset, then NMI, HardFault, MemManage, BusFault, UsageFault.
__attribute__((section(".vectors"), used)) const void *const vectorTable[] = {
    &_stack_top,
    (const void *)Reset_Handler,
    (const void *)Fault_Handler,
    (const void *)Fault_Handler,
    (const void *)Fault_Handler,
    (const void *)Fault_Handler,
    (const void *)Fault_Handler,
};

static void pause(void)
{
    // About 4 cycles a pass at 8 MHz.
    for (volatile uint32_t i = 0; i < 1000000u; ++i) {
    }
}

void Reset_Handler(void)
{
    RCC_APB2ENR |= RCC_APB2ENR_IOPCEN;
    // PC13: general-purpose push-pull output, 2 MHz (MODE = 10, CNF = 00).
    GPIOC_CRH = (GPIOC_CRH & ~(0xFu << 20)) | (0x2u << 20);
    for (;;) {
        GPIOC_ODR ^= 1u << LED_PIN;
        pause();
    }
}

void Fault_Handler(void)
{
    for (;;) {
    }
}
