// Der Code-Assistent: liest die Einstellungen der Seite und schreibt den erzeugten Quelltext nach "toricode".

function cwWert(id)
{
    var feld = document.getElementById(id);
    return feld ? feld.value : '';
}

function cwAn(id)
{
    var feld = document.getElementById(id);
    return feld ? feld.checked : false;
}

// Die Bits der Kästchen eines Namens als Bitmaske.
function cwBits(name)
{
    var maske = 0;
    var felder = document.getElementsByName(name);
    for (var i = 0; i < felder.length; i++)
        if (felder[i].checked)
            maske |= 1 << parseInt(felder[i].value, 10);
    return maske;
}

function cwBinaer(zahl)
{
    var text = zahl.toString(2);
    while (text.length < 8)
        text = '0' + text;
    return '0b' + text;
}

function cwZahl(text, vorgabe, hoechstens)
{
    var zahl = parseInt(text, 10);
    if (isNaN(zahl) || zahl < 0 || zahl > hoechstens)
        return vorgabe;
    return zahl;
}

// Alle Einstellungen der Seite in einem Objekt.
function cwEinstellungen()
{
    var e = {
        autor: cwWert('pautor').replace(/[\r\n]/g, ' '),
        takt: cwZahl(cwWert('takt'), cwProzessor.takt, 50000000),
        ports: [],
        t0teiler: parseInt(cwWert('t0teiler'), 10) || 0,
        t0int: cwAn('t0int'),
        t1teiler: parseInt(cwWert('t1teiler'), 10) || 0,
        t1ctc: cwWert('t1modus') == 'ctc',
        t1vergleich: cwZahl(cwWert('t1vergleich'), 15624, 65535),
        t1int: cwAn('t1int'),
        uart: cwAn('uart'),
        baud: parseInt(cwWert('baud'), 10) || 9600,
        uartint: cwAn('uartint'),
        adc: cwAn('adc'),
        adcref: parseInt(cwWert('adcref'), 10) || 0,
        adcteiler: parseInt(cwWert('adcteiler'), 10) || 7,
        adcint: cwAn('adcint'),
        ext: [parseInt(cwWert('int0'), 10), parseInt(cwWert('int1'), 10)],
        // die Register, die der Quelltext schon setzt
        gesetzt: {}
    };
    for (var i = 0; i < cwFamilie.ports.length; i++) {
        var p = cwFamilie.ports.charAt(i);
        e.ports.push({ name: p, ddr: cwBits('ddr' + p), port: cwBits('port' + p) });
    }
    // Interrupts nur zu eingeschalteten Teilen.
    e.t0int = e.t0int && e.t0teiler > 0;
    e.t1int = e.t1int && e.t1teiler > 0;
    e.uartint = e.uartint && e.uart;
    e.adcint = e.adcint && e.adc;
    e.interrupts = e.t0int || e.t1int || e.uartint || e.adcint || e.ext[0] >= 0 || e.ext[1] >= 0;
    return e;
}

// Ob ein früherer Teil des Quelltextes das Register schon setzt: dann ergänzt ein weiterer Teil
// dessen Bits (TIMSK des ATmega8 hält die Interrupts beider Timer), statt sie zu überschreiben.
function cwSchonGesetzt(e, register)
{
    var schon = e.gesetzt.hasOwnProperty(register);
    e.gesetzt[register] = true;
    return schon;
}

// Schreibt den Quelltext der Einstellungen in die Vorschau.
function cwErzeugen()
{
    var ziel = document.getElementById('toricode');
    if (!ziel || !cwProzessor || typeof cwFamilie == 'undefined')
        return;
    ziel.textContent = cwQuelltext(cwEinstellungen(), cwProzessor, cwFamilie);
}

function cwStart()
{
    cwProzessorZeigen();
    var felder = document.querySelectorAll('input, select');
    for (var i = 0; i < felder.length; i++) {
        felder[i].addEventListener('change', cwErzeugen);
        felder[i].addEventListener('input', cwErzeugen);
    }
    cwErzeugen();
}

// Der Kopf des Quelltextes, jede Zeile mit dem Kommentarzeichen der Sprache.
function cwKopf(e, p, zeichen)
{
    var linie = zeichen + '----------------------------------------------------------------------\n';
    return linie +
        zeichen + ' Titel      : Startcode für den ' + p.name + '\n' +
        zeichen + ' Autor      : ' + e.autor + '\n' +
        zeichen + ' Prozessor  : ' + p.name + '\n' +
        zeichen + ' Takt       : ' + e.takt + ' Hz\n' +
        zeichen + ' erzeugt mit dem Code-Assistenten\n' +
        linie;
}
