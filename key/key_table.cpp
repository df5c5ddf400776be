/*
 * Holds the identification key as one constant array and answers lookups into it by couplet number
 * and alternative. The two small makers build the outcomes inside the rows, and a check run by the
 * compiler goes over every row, so a broken link stops the build instead of showing up during a
 * walk. At run time GetCouplet is the one place that turns a couplet number into an array
 * position, and GetOutcome goes through it. Both hand out pointers into the array, which stay
 * valid for the whole run, and nothing here remembers where a walk stands.
 */
#include "key/key_table.h"

namespace {

// Fills the outcome's members in their declared order, next then species, so reordering them in
// the header would break both makers. The null species is what makes IsSpecies() false. The number
// isn't checked here: a bad target such as Go(0) or Go(50) compiles in this function and is
// stopped by LeadsOn.
constexpr Outcome Go(int couplet) { return {couplet, nullptr}; }
// Keeps the pointer, not a copy of the text, so the argument has to outlive the table; the string
// literals used below do. The 0 in next is required as well, since LeadsOn turns down an outcome
// that names both a species and a couplet.
constexpr Outcome Species(const char* epithet) { return {0, epithet}; }

// Row order is the numbering: couplet n sits at index n - 1, and the numbers in the margin are
// only comments. Inserting, removing or moving a row therefore means renumbering the Go targets.
// Taking the first alternative each time leads 1, 2, 3, 4 and ends at "localis". Couplets 2 to 49
// are each the target of exactly one Go, which gives 48 links and 50 species endings. An epithet
// may end several branches, as "elisae" does at 10 and 19. The \xF9 in couplet 8 is the single
// Windows-1252 byte for ù; typed directly in a UTF-8 source it would become two bytes.
constexpr Couplet kKey[kCoupletCount] = {
    /*  1 */ {"Faccia superiore delle foglie verde, grigio-verde, verde-biancastro, verde-oliva, verde-porpora",                  Go(2),
              "faccia superiore non colorata come sopra indicato",                                                                Go(17)},
    /*  2 */ {"Punti trasparenti presenti",                                                                                       Go(3),
              "Punti trasparenti mancanti",                                                                                       Go(6)},
    /*  3 */ {"Apice delle foglie fortemente convesso, foglie NON strettamente appressate, fessura leggermente aperta",           Go(4),
              "Apice delle foglie poco convesso, foglie strettamente appressate, fessura NON spalancata",                         Go(5)},
    /*  4 */ {"Punti trasparenti distribuiti uniformemente sulla faccia superiore",                                               Species("localis"),
              "Punti trasparenti riuniti in linee indistinte",                                                                    Species("francisci")},
    /*  5 */ {"Linee rosse o brune presenti, spesso unite in disegni dendroidi",                                                  Species("pseudotruncatella"),
              "Linee rosse o brune assenti",                                                                                      Species("lesliei")},
    /*  6 */ {"Apice delle foglie fortemente convesso",                                                                           Go(7),
              "Apice delle foglie NON fortemente convesso",                                                                       Go(12)},
    /*  7 */ {"Foglie strettamente appressate, fessura NON spalancata",                                                           Species("olivacea"),
              "Foglie NON strettamente appressate, fessura spalancata",                                                           Go(8)},
    /*  8 */ {"Fessura profonda meno di 8 mm",                                                                                    Species("optica"),
              "Fessura profonda pi\xF9" " di 8 mm",                                                                               Go(9)},
    /*  9 */ {"Fiore bianco, esamero",                                                                                            Go(10),
              "Fiore giallo, pentamero",                                                                                          Go(11)},
    /* 10 */ {"Finestra grande, isole piccole, poche o assenti",                                                                  Species("marmorata"),
              "Finestra assente o resa indistinta da isole e introflessioni del margine",                                         Species("elisae")},
    /* 11 */ {"Piante sempre di colore grigio-verde, finestra grande, talvolta ridotta da isole e da introflessioni del margine", Species("helmutii"),
              "Piante talvolta brunastre o grigio-porpora, finestra grande con poche piccole isole",                              Species("comptonii")},
    /* 12 */ {"Punti rossi e/o linee rosse o brune presenti",                                                                     Go(13),
              "Punti rossi e/o linee rosse o brune assenti",                                                                      Go(15)},
    /* 13 */ {"Apici con piccoli punti rossi in rilievo",                                                                         Species("verruculosa"),
              "Non come indicato sopra",                                                                                          Go(14)},
    /* 14 */ {"Finestra presente, fiore bianco",                                                                                  Species("salicola"),
              "Finestra assente, fiore giallo",                                                                                   Species("archerae")},
    /* 15 */ {"Finestra grande ed evidente, con poche isole grandi",                                                              Species("otzeniana"),
              "Finestra indistinta, formata da molte piccole isole e introflessioni del margine",                                 Go(16)},
    /* 16 */ {"Finestra non evidente, isole indistinte",                                                                          Species("meyeri"),
              "Finestra con isole evidenti",                                                                                      Species("herrei")},
    /* 17 */ {"Apice delle foglie bianco o bianco-rosa",                                                                          Go(18),
              "Non come indicato sopra",                                                                                          Go(24)},
    /* 18 */ {"Apice delle foglie fortemente convesso",                                                                           Go(19),
              "Apice delle foglie NON fortemente convesso",                                                                       Go(20)},
    /* 19 */ {"Finestra assente, fiore giallo",                                                                                   Species("ruschiorum"),
              "Finestra indistinta, formata da isole tondeggianti e introflessioni del margine, fiore bianco",                    Species("elisae")},
    /* 20 */ {"Punti trasparenti presenti",                                                                                       Species("pseudotruncatella"),
              "Punti trasparenti NON presenti",                                                                                   Go(21)},
    /* 21 */ {"Apice delle foglie ruvido, con finissime creste gessose",                                                          Species("vallis-mariae"),
              "Non come indicato sopra",                                                                                          Go(22)},
    /* 22 */ {"Finestra presente",                                                                                                Species("julii"),
              "Finestra assente",                                                                                                 Go(23)},
    /* 23 */ {"Apice delle foglie piano",                                                                                         Species("karasmontana"),
              "Apice delle foglie leggermente convesso",                                                                          Species("erniana")},
    /* 24 */ {"Foglie uniformemente rosso-porpora",                                                                               Species("optica var.rubra"),
              "Colore non come indicato sopra",                                                                                   Go(25)},
    /* 25 */ {"Apice delle foglie brunastro",                                                                                     Go(26),
              "Colore non come indicato sopra",                                                                                   Go(47)},
    /* 26 */ {"Punti trasparenti presenti",                                                                                       Go(27),
              "Punti trasparenti NON presenti",                                                                                   Go(39)},
    /* 27 */ {"Finestra presente",                                                                                                Go(28),
              "Finestra assente",                                                                                                 Go(31)},
    /* 28 */ {"Apice delle foglie piano",                                                                                         Go(29),
              "Non come indicato sopra",                                                                                          Go(30)},
    /* 29 */ {"Linee rosse o brune presenti",                                                                                     Species("bromfeldii"),
              "Linee rosse o brune NON presenti",                                                                                 Species("lesliei")},
    /* 30 */ {"Molti punti trasparenti distribuiti uniformemente sugli apici, finestra piccola",                                  Species("localis"),
              "Pochi punti trasparenti, finestra spesso grande",                                                                  Species("francisci")},
    /* 31 */ {"Linee rosse o brune assenti",                                                                                      Go(32),
              "Linee rosse o brune presenti",                                                                                     Go(33)},
    /* 32 */ {"Apice delle foglie piano",                                                                                         Species("aucampiae"),
              "Apice delle foglie convesso",                                                                                      Species("localis")},
    /* 33 */ {"Linee unite in disegni dendroidi",                                                                                 Go(34),
              "Non come indicato sopra",                                                                                          Go(36)},
    /* 34 */ {"Apice delle foglie piano",                                                                                         Go(35),
              "Apice delle foglie convesso",                                                                                      Species("werneri")},
    /* 35 */ {"Fioritura a luglio",                                                                                               Species("pseudotruncatella"),
              "Fioritura da settembre a ottobre",                                                                                 Species("schwantesii")},
    /* 36 */ {"Apice delle foglie fortemente convesso",                                                                           Species("steineckeana"),
              "Apice delle foglie NON fortemente convesso",                                                                       Go(37)},
    /* 37 */ {"Linee e disegni impressi, apice delle foglie ruvido",                                                              Go(38),
              "Non come indicato sopra",                                                                                          Species("glaudinae")},
    /* 38 */ {"Apice delle foglie con molti punti trasparenti grandi, blu-verde scuro, fino a 1/2 mm di diametro",                Species("fulviceps"),
              "Punti trasparenti indistinti",                                                                                     Species("marginata")},
    /* 39 */ {"Finestra presente",                                                                                                Go(40),
              "Finestra assente",                                                                                                 Go(45)},
    /* 40 */ {"Punti rossi e linee rosse presenti",                                                                               Go(41),
              "Punti rossi e linee rosse assenti",                                                                                Species("villetii")},
    /* 41 */ {"Linee e disegni impressi, apice delle foglie ruvido, con avvallamenti",                                            Go(42),
              "Linee e disegni non impressi, apice delle foglie liscio",                                                          Go(44)},
    /* 42 */ {"Apici con piccoli punti rossi in rilievo",                                                                         Species("verruculosa"),
              "Non come indicato sopra",                                                                                          Go(43)},
    /* 43 */ {"Apice delle foglie piano",                                                                                         Species("julii"),
              "Apice delle foglie leggermente convesso",                                                                          Species("bella")},
    /* 44 */ {"Finestra grande, isole poche o assenti",                                                                           Species("salicola"),
              "Finestra resa indistinta dalle introflessioni del margine",                                                        Species("dorotheae")},
    /* 45 */ {"Fiore giallo, esamero",                                                                                            Species("turbiniformis"),
              "Fiore bianco, pentamero",                                                                                          Go(46)},
    /* 46 */ {"Apice delle foglie piano",                                                                                         Species("karasmontana"),
              "Apice delle foglie leggermente convesso",                                                                          Species("erniana")},
    /* 47 */ {"Punti trasparenti assenti, fiore bianco",                                                                          Species("deboeri"),
              "Punti trasparenti presenti, fiore giallo",                                                                         Go(48)},
    /* 48 */ {"Punti rossi presenti",                                                                                             Go(49),
              "Punti rossi assenti",                                                                                              Species("werneri")},
    /* 49 */ {"Finestra presente",                                                                                                Species("dinteri"),
              "Finestra assente",                                                                                                 Species("schwantesii")},
};

// Each alternative leads either on to a later couplet of the key or to a species, so every walk
// ends in a species and none can loop.
constexpr bool LeadsOn(const Outcome& outcome, int from) {
  // IsSpecies() has to come first: it proves the pointer is not null before species[0] is read. An
  // empty epithet is refused, since a walk would end with no name to show, and so is a species
  // that carries a couplet number too, because code asking IsSpecies() first would silently ignore
  // that number.
  if (outcome.IsSpecies()) return outcome.next == 0 && outcome.species[0] != '\0';
  // The strict comparison refuses a couplet that points to itself as well as one that points back.
  // From couplet 1, Go(17) passes as 17 > 1 and 17 <= 49. A default Outcome fails, its next of 0
  // never being above a couplet number. Nothing lies after couplet 49, so both of its alternatives
  // have to be species.
  return outcome.next > from && outcome.next <= kCoupletCount;
}

// Being constexpr, it can run inside the static_assert below and needs no call at start-up. It
// stops at the first bad row and returns a plain false, so the build error doesn't say which
// couplet is at fault.
constexpr bool EveryAlternativeLeadsOn() {
  // Counts in couplet numbers, not array positions, because LeadsOn compares n with the targets
  // written in the Go calls.
  for (int n = 1; n <= kCoupletCount; ++n) {
    // Indexes the array directly, as GetCouplet is not constexpr and can't be called during
    // compilation. The - 1 has to match the one there.
    const Couplet& couplet = kKey[n - 1];
    // This also catches a table that is too short. Rows left out of the initialiser are filled
    // with null texts, so with 48 rows written the last one fails here, while a fiftieth row would
    // already be refused by the array's size.
    if (couplet.text1 == nullptr || couplet.text2 == nullptr) return false;
    // Both alternatives are tested against the same n, so neither side of a couplet can lead back.
    // A forward link to the wrong couplet still passes: Go(18) in place of Go(17) in couplet 1
    // would not be noticed.
    if (!LeadsOn(couplet.outcome1, n) || !LeadsOn(couplet.outcome2, n)) return false;
  }
  // Reached only when all the rows have passed. That vouches for the shape of the links, not for
  // the wording, the spelling of the epithets or whether each couplet can be reached from the
  // first.
  return true;
}
// Stands after the table and both functions because the compiler must have seen their full
// definitions to evaluate the call. It leaves no code in the program.
static_assert(EveryAlternativeLeadsOn(),
              "every couplet has two texts, each leading to a later couplet or to a species");

}  // namespace

// Callers that keep n within 1 to kCoupletCount may dereference the result without a test; with
// any other number they have to check for null first.
const Couplet* GetCouplet(int n) {
  // The range test decides before the address is formed, so 0 never becomes index -1 and 50 never
  // becomes index 49, one past the last row. 1 gives index 0 and 49 gives index 48.
  return n >= 1 && n <= kCoupletCount ? &kKey[n - 1] : nullptr;
}

// Leaves the check of n to GetCouplet and adds only its own check of a, so the limits of the key
// are tested in one place. The result points inside the couplet's row and must not be freed.
const Outcome* GetOutcome(int n, int a) {
  // Null here means that n was out of range; it is passed on as this function's own null below.
  const Couplet* couplet = GetCouplet(n);
  // Both failures give the same null, so a caller can't tell a bad couplet from a bad alternative.
  // Alternatives count from 1, so 0 is refused and not taken as the first.
  if (couplet == nullptr || (a != 1 && a != 2)) return nullptr;
  // After the checks above the pointer is valid and a can only be 1 or 2, so "not 1" is enough to
  // mean the second. For n = 8 and a = 2 this yields the outcome whose next is 9; for a = 1, the
  // species "optica".
  return a == 1 ? &couplet->outcome1 : &couplet->outcome2;
}
