/* Firmware for the simulated boards: copies EEPROM byte 0 to byte 1, writes "board" at 0x10, then stops. */
#include <avr/eeprom.h>
#include <avr/interrupt.h>
#include <avr/sleep.h>

int main(void)
{
	eeprom_write_byte((uint8_t *)1, eeprom_read_byte((const uint8_t *)0));
	eeprom_write_block("board", (void *)0x10, 5);
	/* Sleeping with interrupts off ends the simulation: the board writes its dumps. */
	cli();
	sleep_enable();
	sleep_cpu();
	for (;;)
		;
}
