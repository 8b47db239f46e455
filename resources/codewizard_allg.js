// Allgemeines des Code-Assistenten: Seitenparameter, Klick-Haken der Formularfelder, Neuladen.

// Ein Seitenparameter; leer, wenn die Seite ohne ihn gezeigt wurde.
function cwParameter(name)
{
    var wert = document.getElementById('cwparam').getAttribute('data-' + name) || '';
    return wert.charAt(0) == '%' ? '' : wert;
}

// Jedes input- und select-Feld ruft dies bei einem Klick: es merkt sich seinen alten und neuen Zustand.
function useOther_onClickOfBase(feld)
{
    var jetzt = (feld.type == 'checkbox' || feld.type == 'radio') ? (feld.checked ? '1' : '0') : feld.value;
    feld.setAttribute('oldUserState', feld.getAttribute('aktUserState') || '');
    feld.setAttribute('aktUserState', jetzt);
    feld.setAttribute('otherUsing', '1');
    cwErzeugen();
}

// Zeigt die Seite mit den Werten neu: als Paare "Schlüssel=Wert;...", jeder Wert kodiert, damit
// ein ";" oder "=" darin (im Autor etwa) ihn nicht zerteilt.
function cwNeuLaden(werte)
{
    var paare = [];
    for (var schluessel in werte)
        paare.push(schluessel + '=' + encodeURIComponent(werte[schluessel]));
    window.location.href = 'kiv:reload:' + paare.join(';');
}
