/* A small program with everything a build can hand to a burn: code, EEPROM data and fuse bytes. */
#include <avr/eeprom.h>
#include <avr/fuse.h>
#include <avr/io.h>
#include <util/delay.h>

FUSES = {.low = 0xE2, .high = 0xD1, .extended = 0xFD};

uint8_t table[16] EEMEM = {'P', 'e', 'n', 'd', 'r', 'i', 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8};

int main(void)
{
	DDRB |= _BV(5);
	for (;;) {
		PORTB ^= _BV(5);
		_delay_ms(500);
		if (eeprom_read_byte(&table[0]) != 'P')
			PORTB |= _BV(4);
	}
}
