#include "ui/uAbout.h"

// Windows-1252: the accents are single bytes.
const char AboutText[] =
    "Leggendo il libro \"Sassi che sbocciano\" mi \xE8 venuta l'idea di scrivere qualche riga di codice che mi aiutasse a riconoscere i lithops con la chiave delle specie compilata da Ettore Malvezzi. Non sar\xE0 la chiave pi\xF9 completa, ma \xE8 semplice da usare, soprattutto per chi inizia con queste piante.....\n"
    "\n"
    "Termini :\n"
    "\n"
    "Puntini Blu\tFinestre piccolissime poste sotto l'epidermide, dai contorni indistinti, da non confondere con i punti translucidi, che fanno parte del tessuto epidermico.\n"
    "\n"
    "Dendroide:\tDall'aspetto ramificato, come un albero.\n"
    "\n"
    "Finestra:\tZona trasparente della superficie terminale dei lobi, che a volte la ricopre tutta e altre volte si ramifica in striature pi\xF9 o meno delimitate e pi\xF9 o meno sottili.\n"
    "\n"
    "Isola:\t\tParte non trasparente della superficie terminale, circondata dalla finestra.\n"
    "\n"
    "Punti translucidi:\tPiccoli punti, al massimo di 1 mm di diametro, di solito verdastri o bluastri, sparsi sulla parte superiore del corpo.\n"
    "\n"
    "\n"
    "Pomeletto, Valle dei Sassi, dicembre 1999";
