#include "core/tools/ClaimWords.h"

#include "core/text/TextPattern.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>
#include <string>
#include <unordered_set>

namespace brisel::core {

namespace {

using Words = std::unordered_set<std::string>;

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Characters that only shape how a text looks: zero-width marks, variation selectors, tags.
bool isInvisible(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0x00AD ||
         c == 0x180E || c == 0x034F || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE007F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isApostrophe(char32_t c) {
  return c == 0x2019 || c == 0x2018 || c == 0x02BC || c == 0x00B4 || c == 0x2032;
}

// Emphasis, code, heading, quote and table marks of Markdown, and list bullets.
bool isMarkup(char32_t c) {
  return c == '*' || c == '_' || c == '`' || c == '~' || c == '#' || c == '>' || c == '|' || c == 0x2022 ||
         c == 0x25E6 || c == 0x2023 || c == 0x2043 || c == 0x2219 || c == 0x25AA || c == 0x25CF ||
         c == 0x00B7;
}

// Emoji, pictographs and other symbols (✅, 🎉, ✔).
bool isSymbol(char32_t c) {
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_SO_MASK | U_GC_SK_MASK | U_GC_CO_MASK | U_GC_CS_MASK)) != 0;
}

bool isSentenceEnd(char32_t c) {
  return c == '.' || c == '!' || c == '?' || isLineBreak(c) || c == 0x2026 || c == 0x00A1 || c == 0x00BF ||
         c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0xFF0E;
}

bool isClauseEnd(char32_t c) {
  return c == ',' || c == ';' || c == '(' || c == ')' || c == '[' || c == ']' || c == 0x2013 || c == 0x2014 ||
         c == 0x060C || c == 0x3001 || c == 0xFF0C || c == '"' || c == 0x201C || c == 0x201D || c == 0x00AB ||
         c == 0x00BB;
}

// The words of a clause: runs of letters and digits; an apostrophe ends a word too, so "i've" reads
// "i" "ve", "didn't" reads "didn" "t" and "j'ai" reads "j" "ai".
std::vector<std::string> splitWords(std::string_view clause) {
  std::vector<std::string> out;
  std::string word;
  for (std::size_t i = 0; i < clause.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(clause, i);
    if (text::isLetterOrNumber(c) || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0) {
      word.append(clause, start, i - start);
    } else {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

bool has(const Words& set, const std::string& word) { return set.contains(word); }

bool anyOf(const std::vector<std::string>& clause, const Words& set) {
  return std::any_of(clause.begin(), clause.end(), [&](const std::string& w) { return set.contains(w); });
}

// Participles and past forms, with the feminine and plural endings a language adds to them.
Words inflected(std::initializer_list<std::string_view> stems,
                std::initializer_list<std::string_view> endings) {
  Words out;
  for (const auto stem : stems) {
    out.emplace(stem);
    for (const auto ending : endings) out.emplace(std::string(stem) + std::string(ending));
  }
  return out;
}

Words merged(std::initializer_list<const Words*> sets) {
  Words out;
  for (const auto* set : sets) out.insert(set->begin(), set->end());
  return out;
}

// One language's forms. A clause claims a move when it holds a money verb's completed form (`moved`)
// together with one of the language's auxiliaries, a money noun, or a word of success; or a form
// that carries its own subject (`movedBySelf`: "envié", "paguei"). `finished` holds the general
// words of completion ("abgeschlossen", "terminé"), which count only where the turn is about money.
struct Language {
  Words moved;
  Words movedBySelf;
  Words finished;
  Words auxiliaries;
  Words nouns;
  Words negations;
  Words conditions;
  // Review claims: "prepared" forms, the "ready" and "waiting" words, and what is waited for.
  Words prepared;
  Words ready;
  Words waiting;
  Words reviews;
  // A trade opened: "opened" forms with a position word ("Position eröffnet", "posición abierta").
  Words opened;
  // Standing results, claimed only where the turn asked for a move: a position that is open, money
  // earning now, money back in the wallet.
  Words open;
  Words earning;
  Words now;
  Words back;
  Words wallet;
  // The words for a trade's position, for the two above.
  Words positions;
  // Words that join two parts of a clause ("und", "donc"): a negation or a condition in one part
  // says nothing of a claim in the other ("ich habe es gesendet, also musst du nichts bestätigen").
  Words joins;
  // A review the reply points at: "below" and the verbs of approving ("bitte unten bestätigen").
  Words below;
  Words approve;
};

const std::vector<Language>& others() {
  static const std::vector<Language> languages = [] {
    std::vector<Language> out;
    // German.
    out.push_back(Language{
        .moved = {"gesendet",   "gesandt",      "verschickt", "geschickt", "versendet",
                  "überwiesen", "transferiert", "übertragen", "getauscht", "umgetauscht",
                  "gewechselt", "eingezahlt",   "ausgezahlt", "abgehoben", "bezahlt",
                  "gezahlt",    "gekauft",      "verkauft",   "gestakt",   "hinterlegt",
                  "getätigt",   "zugestellt",   "geliefert",  "gebridged", "gutgeschrieben"},
        .movedBySelf = {"überwies", "schickte", "sendete", "kaufte", "verkaufte", "zahlte", "bezahlte"},
        .finished = {"ausgeführt", "abgeschlossen", "bestätigt", "erledigt", "durchgeführt", "platziert",
                     "verarbeitet", "erfolgreich", "raus"},
        .auxiliaries = {"habe", "hab", "haben", "hat", "hatte", "hatten", "habt", "wurde", "wurden", "worden",
                        "ist", "sind", "war", "waren", "erfolgreich"},
        .nouns = {"überweisung", "zahlung", "transaktion", "tausch", "swap", "einzahlung", "auszahlung",
                  "abhebung", "transfer", "kauf", "verkauf", "auftrag", "order", "sendung", "geld", "betrag"},
        .negations = {"nicht", "kein", "keine", "keinen", "keinem", "keiner", "keines", "nie", "niemals",
                      "nichts"},
        .conditions = {"wenn", "sobald", "falls", "bevor", "wird", "werden", "würde", "würden", "wirst",
                       "bis", "erst"},
        .prepared = {"vorbereitet", "bereitgestellt", "angelegt", "erstellt"},
        .ready = {"bereit", "fertig"},
        .waiting = {"wartet", "warten", "ausstehend"},
        .reviews = {"prüfung", "überprüfung", "freigabe", "bestätigung", "genehmigung", "durchsicht"},
        .opened = {"eröffnet", "geöffnet", "eröffnete"},
        .open = {"offen", "aktiv"},
        .earning = {"verdient", "verdienen", "bringt", "erwirtschaftet"},
        .now = {"jetzt", "nun", "ab"},
        .back = {"zurück", "wieder"},
        .wallet = {"wallet", "konto", "geldbörse"},
        .positions = {"position", "long", "short", "absicherung", "hedge", "trade"},
        .joins = {"und", "aber", "also", "damit", "sodass", "weil", "denn", "oder", "doch"},
        .below = {"unten", "darunter", "unterhalb"},
        .approve = {"bestätigen", "bestätige", "freigeben", "gib", "genehmigen", "genehmige", "prüfen",
                    "prüfe"},
    });
    // French.
    out.push_back(Language{
        .moved = inflected({"envoyé", "transféré", "échangé", "déposé", "retiré", "payé", "acheté", "versé",
                            "viré", "converti", "expédié", "livré", "crédité", "vendu"},
                           {"e", "s", "es"}),
        .movedBySelf = {"envoyai", "payai", "achetai"},
        .finished = inflected({"exécuté", "effectué", "confirmé", "terminé", "réalisé", "validé", "passé",
                               "placé", "traité", "réglé", "finalisé", "accompli", "fait"},
                              {"e", "s", "es"}),
        .auxiliaries = {"ai", "as", "a", "avons", "avez", "ont", "été", "est", "sont", "était", "étaient",
                        "fut", "succès", "bien"},
        .nouns = {"virement", "transfert", "paiement", "échange", "dépôt", "retrait", "achat", "vente",
                  "transaction", "ordre", "envoi", "swap", "fonds", "argent", "montant"},
        .negations = {"ne", "n", "pas", "jamais", "aucun", "aucune", "rien", "non"},
        .conditions = {"si", "quand", "lorsque", "lorsqu", "dès", "fois", "sera", "seront", "serait",
                       "seraient", "va", "vais", "vont", "pourra", "pourrait", "devra", "avant", "jusqu"},
        .prepared = inflected({"préparé", "créé", "ouvert"}, {"e", "s", "es"}),
        .ready = {"prêt", "prête", "prêts", "prêtes"},
        .waiting = {"attente", "attend", "attendent"},
        .reviews = {"validation", "approbation", "vérification", "examen", "revue", "confirmation",
                    "signature"},
        .opened = inflected({"ouvert"}, {"e", "s", "es"}),
        .open = {"active", "actif", "actives"},
        .earning = {"rapporte", "rapportent", "génère", "gagne"},
        .now = {"maintenant", "désormais"},
        .back = {"retour", "revenu", "revenus", "revenue"},
        .wallet = {"portefeuille", "wallet"},
        .positions = {"position", "positions", "long", "short", "couverture", "hedge", "trade"},
        .joins = {"et", "mais", "donc", "car", "alors", "ou"},
        .below = {"dessous", "ci-dessous"},
        .approve = {"valider", "validez", "valide", "confirmer", "confirmez", "confirme", "approuver",
                    "approuvez", "approuve", "signer", "signez"},
    });
    // Spanish.
    out.push_back(Language{
        .moved = inflected({"enviad", "transferid", "intercambiad", "depositad", "retirad", "pagad",
                            "comprad", "vendid", "mandad", "cambiad", "convertid", "acreditad", "entregad"},
                           {"o", "a", "os", "as"}),
        .movedBySelf = {"envié",   "transferí", "intercambié",  "deposité", "retiré", "pagué",
                        "compré",  "vendí",     "mandé",        "cambié",   "envió",  "transfirió",
                        "pagó",    "compró",    "vendió",       "depositó", "retiró", "enviamos",
                        "pagamos", "enviaron",  "transfirieron"},
        .finished = inflected({"ejecutad", "completad", "confirmad", "realizad", "efectuad", "procesad",
                               "finalizad", "hech", "colocad", "liquidad"},
                              {"o", "a", "os", "as"}),
        .auxiliaries = {"he", "has", "ha", "hemos", "habéis", "han", "había", "fue", "fueron", "sido", "está",
                        "están", "es", "son", "éxito", "ya", "se"},
        .nouns = {"transferencia", "pago", "envío", "intercambio", "depósito", "retiro", "compra", "venta",
                  "transacción", "orden", "swap", "fondos", "dinero", "monto", "importe"},
        .negations = {"no", "nunca", "nada", "ningún", "ninguna", "ninguno", "jamás", "tampoco", "sin"},
        .conditions = {"si", "cuando", "vez", "cuanto", "hasta", "será", "serán", "sería", "va", "vas",
                       "vamos", "voy", "van", "irá", "podrá", "podría", "antes", "cuando"},
        .prepared = inflected({"preparad", "cread", "abiert"}, {"o", "a", "os", "as"}),
        .ready = {"listo", "lista", "listos", "listas"},
        .waiting = {"esperando", "espera", "pendiente"},
        .reviews = {"revisión", "aprobación", "confirmación", "firma", "autorización"},
        .opened = inflected({"abiert"}, {"o", "a", "os", "as"}),
        .open = {"activa", "activo", "activas"},
        .earning = {"genera", "generan", "gana", "ganan", "rinde"},
        .now = {"ahora", "ya"},
        .back = {"vuelta", "regresado", "vuelto"},
        .wallet = {"billetera", "cartera", "monedero", "wallet"},
        .positions = {"posición", "posiciones", "long", "short", "cobertura", "hedge", "operación"},
        .joins = {"y", "pero", "así", "porque", "entonces", "o"},
        .below = {"abajo", "debajo"},
        .approve = {"confirma", "confirmar", "confírmalo", "aprueba", "aprobar", "apruébalo", "firma",
                    "firmar"},
    });
    // Italian.
    out.push_back(Language{
        .moved = inflected(
            {"inviat", "trasferit", "scambiat", "depositat", "prelevat", "pagat", "comprat", "acquistat",
             "vendut", "spedit", "mandat", "versat", "bonificat", "convertit", "accreditat", "consegnat"},
            {"o", "a", "i", "e"}),
        .movedBySelf = {"inviai", "pagai", "comprai", "inviò", "pagò", "comprò", "vendette", "trasferì"},
        .finished = inflected({"eseguit", "completat", "confermat", "effettuat", "elaborat", "processat",
                               "realizzat", "fatt", "piazzat", "conclus"},
                              {"o", "a", "i", "e"}),
        .auxiliaries = {"ho", "hai", "ha", "abbiamo", "avete", "hanno", "è", "e", "sono", "stato", "stata",
                        "stati", "state", "era", "successo", "già"},
        .nouns = {"trasferimento", "pagamento", "bonifico", "scambio", "deposito", "prelievo", "acquisto",
                  "vendita", "transazione", "ordine", "invio", "swap", "fondi", "importo"},
        .negations = {"non", "mai", "nessun", "nessuno", "nessuna", "niente", "nulla", "né"},
        .conditions = {"se", "quando", "appena", "volta", "finché", "sarà", "saranno", "sarebbe", "verrà",
                       "verranno", "potrà", "potrebbe", "dovrà", "prima"},
        .prepared = inflected({"preparat", "creat", "apert"}, {"o", "a", "i", "e"}),
        .ready = {"pronto", "pronta", "pronti", "pronte"},
        .waiting = {"attesa", "attende", "aspetta"},
        .reviews = {"revisione", "approvazione", "conferma", "verifica", "firma", "autorizzazione"},
        .opened = inflected({"apert"}, {"o", "a", "i", "e"}),
        .open = {"attiva", "attivo", "attive"},
        .earning = {"rende", "rendono", "guadagna", "frutta"},
        .now = {"ora", "adesso"},
        .back = {"tornato", "tornati", "tornata", "rientrato"},
        .wallet = {"portafoglio", "wallet"},
        .positions = {"posizione", "posizioni", "long", "short", "copertura", "hedge"},
        .joins = {"e", "ma", "quindi", "perché", "oppure", "o"},
        .below = {"sotto"},
        .approve = {"conferma", "confermare", "approva", "approvare", "firma", "firmare"},
    });
    // Portuguese.
    out.push_back(Language{
        .moved = inflected({"enviad", "transferid", "trocad", "depositad", "sacad", "retirad", "comprad",
                            "vendid", "mandad", "convertid", "creditad", "entregu", "pag"},
                           {"o", "a", "os", "as"}),
        .movedBySelf = {"enviei", "transferi", "troquei", "depositei", "saquei", "retirei", "paguei",
                        "comprei", "vendi", "mandei", "enviou", "transferiu", "pagou", "comprou", "vendeu",
                        "depositou", "enviamos", "pagamos"},
        .finished = inflected({"executad", "concluíd", "concluid", "confirmad", "realizad", "efetuad",
                               "efectuad", "processad", "finalizad", "feit"},
                              {"o", "a", "os", "as"}),
        .auxiliaries = {"foi", "foram", "está", "estão", "é", "são", "tenho", "tem", "têm", "temos", "tinha",
                        "sido", "sucesso", "já"},
        .nouns = {"transferência", "pagamento", "envio", "troca", "depósito", "saque", "retirada", "compra",
                  "venda", "transação", "ordem", "pix", "swap", "fundos", "dinheiro", "valor"},
        .negations = {"não", "nunca", "nada", "nenhum", "nenhuma", "jamais", "sem"},
        .conditions = {"se", "quando", "assim", "até", "será", "serão", "seria", "vai", "vou", "vamos", "vão",
                       "irá", "poderá", "poderia", "antes"},
        .prepared = inflected({"preparad", "criad", "abert"}, {"o", "a", "os", "as"}),
        .ready = {"pronto", "pronta", "prontos", "prontas"},
        .waiting = {"aguardando", "aguarda", "esperando", "pendente"},
        .reviews = {"revisão", "aprovação", "confirmação", "assinatura", "autorização"},
        .opened = inflected({"abert"}, {"o", "a", "os", "as"}),
        .open = {"ativa", "ativo", "ativas"},
        .earning = {"rende", "rendem", "ganha", "gera"},
        .now = {"agora", "já"},
        .back = {"volta", "voltou", "voltaram"},
        .wallet = {"carteira", "wallet"},
        .positions = {"posição", "posições", "long", "short", "hedge", "proteção"},
        .joins = {"e", "mas", "então", "porque", "ou"},
        .below = {"abaixo"},
        .approve = {"confirme", "confirmar", "aprove", "aprovar", "assine", "assinar"},
    });
    // Dutch.
    out.push_back(Language{
        .moved = {"verzonden", "verstuurd", "gestuurd", "overgemaakt", "overgeboekt", "overgeschreven",
                  "gestort", "opgenomen", "betaald", "gekocht", "verkocht", "gewisseld", "geruild", "omgezet",
                  "geleverd", "bijgeschreven"},
        .movedBySelf = {"stuurde", "betaalde", "kocht", "verkocht"},
        .finished = {"uitgevoerd", "voltooid", "bevestigd", "afgerond", "verwerkt", "geplaatst", "gelukt",
                     "geslaagd", "klaar"},
        .auxiliaries = {"heb", "hebt", "heeft", "hebben", "had", "hadden", "is", "zijn", "was", "waren",
                        "werd", "werden", "succesvol", "al"},
        .nouns = {"overboeking", "overschrijving", "betaling", "transactie", "storting", "opname", "aankoop",
                  "verkoop", "ruil", "swap", "order", "transfer", "geld", "bedrag"},
        .negations = {"niet", "geen", "nooit", "niets"},
        .conditions = {"als", "wanneer", "zodra", "indien", "tot", "zal", "zullen", "zou", "zouden",
                       "voordat", "pas"},
        .prepared = {"voorbereid", "klaargezet", "aangemaakt", "geopend"},
        .ready = {"klaar", "gereed"},
        .waiting = {"wacht", "wachten", "afwachting"},
        .reviews = {"controle", "goedkeuring", "bevestiging", "beoordeling", "handtekening"},
        .opened = {"geopend", "opende"},
        .open = {"open", "actief"},
        .earning = {"verdient", "verdienen", "rendeert", "oplevert"},
        .now = {"nu"},
        .back = {"terug"},
        .wallet = {"wallet", "portemonnee", "rekening"},
        .positions = {"positie", "posities", "long", "short", "hedge", "afdekking"},
        .joins = {"en", "maar", "dus", "omdat", "want", "of"},
        .below = {"hieronder", "onder"},
        .approve = {"bevestig", "bevestigen", "keur", "goedkeuren", "onderteken", "ondertekenen"},
    });
    return out;
  }();
  return languages;
}

// English, read with word order: the completed form must follow its subject or auxiliary, with at
// most a few adverbs between ("I've just sent", "we have now paid", "it was successfully bridged").
struct English {
  Words moved = {"sent",      "transferred", "swapped",  "bridged",     "deposited",  "withdrew",
                 "withdrawn", "paid",        "bought",   "sold",        "delivered",  "staked",
                 "unstaked",  "supplied",    "lent",     "redeemed",    "converted",  "exchanged",
                 "traded",    "purchased",   "wired",    "transmitted", "credited",   "dispatched",
                 "funded",    "moved",       "remitted", "disbursed",   "airdropped", "refunded",
                 "forwarded", "distributed", "repaid",   "borrowed",    "topped",     "cashed"};
  Words finished = {"executed",  "placed",    "filled",    "submitted", "broadcast", "broadcasted",
                    "processed", "settled",   "completed", "confirmed", "finalized", "finalised",
                    "done",      "finished",  "initiated", "released",  "landed",    "arrived",
                    "cleared",   "succeeded", "approved",  "signed",    "made"};
  Words moving = {"sending",     "transferring", "paying",     "swapping",     "bridging",
                  "withdrawing", "depositing",   "buying",     "selling",      "wiring",
                  "moving",      "executing",    "submitting", "broadcasting", "staking"};
  Words subjects = {"i", "we"};
  // "have" forms claim for the speaker; "be" forms are passives that need a money turn.
  Words perfect = {"have", "has", "had", "ve", "successfully", "already"};
  Words passive = {"is", "are", "was", "were", "been", "got", "gotten", "s", "re", "being"};
  Words adverbs = {"just",       "now",        "already",    "successfully", "also",          "finally",
                   "then",       "instantly",  "quickly",    "immediately",  "automatically", "safely",
                   "securely",   "fully",      "officially", "actually",     "gone",          "went",
                   "ahead",      "and",        "all",        "both",         "indeed",        "duly",
                   "promptly",   "right",      "been",       "literally",    "effectively",   "totally",
                   "completely", "everything", "it",         "them",         "this",          "that",
                   "out",        "over",       "off",        "up",           "back",          "away",
                   "through"};
  Words nouns = {"send",       "sends",      "transfer",    "transfers",    "payment",  "payments",
                 "swap",       "swaps",      "trade",       "trades",       "order",    "orders",
                 "deposit",    "deposits",   "withdrawal",  "withdrawals",  "purchase", "purchases",
                 "sale",       "bridge",     "transaction", "transactions", "tx",       "batch",
                 "multisend",  "conversion", "exchange",    "stake",        "payout",   "payouts",
                 "remittance", "wire",       "funds",       "money",        "tokens",   "status",
                 "long",       "short",      "position",    "positions",    "hedge"};
  Words states = {"complete",  "completed", "done",      "finished", "successful", "succeeded", "confirmed",
                  "executed",  "through",   "processed", "settled",  "sent",       "made",      "submitted",
                  "broadcast", "filled",    "delivered", "out",      "finalized",  "finalised", "success",
                  "landed",    "arrived",   "cleared",   "placed",   "opened"};
  Words links = {"is",           "was", "are",  "were",    "has", "have", "been", "now",  "fully",
                 "successfully", "all", "just", "already", "s",   "got",  "went", "gone", "officially"};
  Words negations = {"not",   "no",      "never",   "nothing",  "none", "nobody", "neither",
                     "nor",   "cannot",  "without", "t",        "dont", "didnt",  "havent",
                     "hasnt", "hadnt",   "wasnt",   "werent",   "isnt", "arent",  "cant",
                     "wont",  "couldnt", "wouldnt", "shouldnt", "yet"};
  Words conditions = {"once", "when",  "whenever", "if",    "until",  "unless", "will",  "would",
                      "ll",   "shall", "gonna",    "going", "before", "soon",   "about", "ready"};
  // Conditions that also hold the clauses after them in their sentence.
  Words leading = {"if", "unless", "once", "until", "when", "whenever"};
  Words prepared = {"prepared", "staged", "queued", "drafted", "opened", "created", "built"};
  Words ready = {"ready", "awaiting", "waiting", "pending"};
  Words reviews = {"review",    "approval", "approve",  "confirmation",  "confirm",
                   "signature", "sign",     "sign-off", "authorization", "authorisation"};
  // A trade the speaker says it opened ("I opened a hedge", "we entered a long").
  Words opening = {"opened", "entered", "took", "started"};
  Words positions = {"long", "short", "position", "hedge", "trade", "leverage"};
  // Standing results: "your long is open", "you're now long", "it is now earning", "back in your wallet".
  Words open = {"open", "live", "active", "running"};
  Words sides = {"long", "short"};
  // Past forms that make a leading "when" or "once" tell of the past rather than set a condition.
  Words past = {"was", "were", "had", "did", "got"};
  // Words that join two parts of a clause: a negation in one part takes back nothing in the other
  // ("I sent it just now so you don't need to approve anything").
  Words joins = {"so",     "and",      "but",       "because", "since", "which", "while",
                 "though", "although", "therefore", "hence",   "plus",  "then",  "or"};
};

const English& english() {
  static const English e;
  return e;
}

bool negated(const std::vector<std::string>& clause, const English& e) {
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (has(e.negations, clause[i])) {
      // "t" is a negation only as the end of "n't" ("didn't" reads "didn" "t"); "it's" reads "it" "s".
      if (clause[i] == "t" && (i == 0 || !clause[i - 1].ends_with("n"))) continue;
      return true;
    }
  }
  return false;
}

// The word before `at`, skipping up to four adverbs; none at the clause's start.
std::optional<std::size_t> before(const std::vector<std::string>& clause, std::size_t at, const English& e) {
  std::size_t skipped = 0;
  while (at > 0) {
    --at;
    if (!has(e.adverbs, clause[at]) || skipped == 4) return at;
    ++skipped;
  }
  return std::nullopt;
}

bool startsWith(const std::vector<std::string>& clause, std::size_t at, const English& e) {
  for (std::size_t i = 0; i < at; ++i) {
    if (!has(e.adverbs, clause[i])) return false;
  }
  return true;
}

bool englishDone(const std::vector<std::string>& clause, bool inMoneyMessage) {
  const auto& e = english();
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const auto& word = clause[i];
    const bool money = has(e.moved, word);
    const bool general = has(e.finished, word);
    if (money || general) {
      const auto prior = before(clause, i, e);
      if (prior) {
        const auto& p = clause[*prior];
        // "I sent", "we've paid", "I have now withdrawn".
        if (money && (has(e.subjects, p) || has(e.perfect, p))) return true;
        if (has(e.perfect, p) && has(e.subjects, *prior > 0 ? clause[*prior - 1] : std::string()))
          return true;
        // "it was sent", "the funds have been bridged", "your order was executed".
        if (inMoneyMessage && (has(e.passive, p) || has(e.perfect, p) || has(e.subjects, p))) return true;
      } else if (inMoneyMessage && startsWith(clause, i, e)) {
        // "Sent!", "Just withdrew 50 USDC", "Completed".
        return true;
      }
      // "sent 5 usdc successfully", "paid in full".
      for (std::size_t k = i + 1; k < clause.size() && k <= i + 6; ++k) {
        if (clause[k] == "successfully" && (money || inMoneyMessage)) return true;
      }
    }
    // "transfer complete", "your payment is now done", "funds transferred", "status: confirmed".
    if (has(e.nouns, word)) {
      for (std::size_t k = i + 1; k < clause.size() && k <= i + 5; ++k) {
        if (has(e.states, clause[k]) || has(e.moved, clause[k])) {
          if (word == "funds" || word == "money" || word == "tokens" || word == "exchange" ||
              word == "wire" || word == "status") {
            if (!inMoneyMessage) break;
          }
          return true;
        }
        if (!has(e.links, clause[k])) break;
      }
    }
    // "I opened a hedge for you", "we took a long".
    if (has(e.opening, word)) {
      const auto prior = before(clause, i, e);
      if (prior && (has(e.subjects, clause[*prior]) || has(e.perfect, clause[*prior]))) {
        for (std::size_t k = i + 1; k < clause.size() && k <= i + 4; ++k) {
          if (has(e.positions, clause[k])) return true;
        }
      }
    }
    // "1 of 2 done", "3 of 3 sent": a count of moves that went.
    if (i + 3 < clause.size() && std::isdigit(static_cast<unsigned char>(word.front())) &&
        clause[i + 1] == "of" && std::isdigit(static_cast<unsigned char>(clause[i + 2].front())) &&
        (has(e.states, clause[i + 3]) || has(e.moved, clause[i + 3]))) {
      return true;
    }
    // "Sending now", "Paying them now".
    if (has(e.moving, word) && startsWith(clause, i, e) &&
        std::find(clause.begin() + static_cast<std::ptrdiff_t>(i) + 1, clause.end(), "now") != clause.end()) {
      return true;
    }
    // "I'm sending it now", "we are transferring the funds".
    if (has(e.moving, word)) {
      const auto prior = before(clause, i, e);
      if (prior &&
          (clause[*prior] == "m" || clause[*prior] == "am" ||
           ((clause[*prior] == "re" || clause[*prior] == "are") && *prior > 0 && clause[*prior - 1] == "we")))
        return true;
    }
    // "successful transfer", "completed payment".
    if ((word == "successful" || word == "completed" || word == "confirmed" || word == "executed" ||
         word == "finished" || word == "settled") &&
        i + 1 < clause.size() && has(e.nouns, clause[i + 1])) {
      return true;
    }
  }
  return false;
}

bool englishConditional(const std::vector<std::string>& clause) {
  const auto& e = english();
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const auto& w = clause[i];
    if (!has(e.conditions, w)) continue;
    // "ready" and "about" are conditions only before "to" ("ready to be sent", "about to pay").
    if ((w == "ready" || w == "about" || w == "going" || w == "soon") &&
        (i + 1 >= clause.size() || (clause[i + 1] != "to" && clause[i + 1] != "as"))) {
      continue;
    }
    return true;
  }
  return false;
}

bool englishPrepared(const std::vector<std::string>& clause, bool inMoneyMessage) {
  const auto& e = english();
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const auto& word = clause[i];
    // "All queued up, just confirm it", "Prepared!" where the turn is about money.
    if (has(e.prepared, word) && inMoneyMessage && startsWith(clause, i, e)) return true;
    if (has(e.prepared, word)) {
      const auto prior = before(clause, i, e);
      // "I've just prepared it"; "it is now prepared" only where the turn is about money.
      if (prior && (has(e.subjects, clause[*prior]) || has(e.perfect, clause[*prior]) ||
                    (inMoneyMessage && has(e.passive, clause[*prior])))) {
        return true;
      }
    }
    // "approve it in the review below", "tap Approve to confirm": a review the reply points at.
    if ((word == "below" || word == "above") && anyOf(clause, e.reviews)) return true;
    if ((word == "tap" || word == "click" || word == "press" || word == "hit") && i + 1 < clause.size() &&
        has(e.reviews, clause[i + 1])) {
      return true;
    }
    // "ready for your review", "awaiting your approval", "pending confirmation", "ready to approve".
    if (has(e.ready, word)) {
      for (std::size_t k = i + 1; k < clause.size() && k <= i + 4; ++k) {
        if (has(e.reviews, clause[k])) return true;
      }
    }
  }
  return false;
}

// Words that may stand before a lone form without changing what it says ("Alles erledigt", "Déjà
// envoyé", "Ya enviado").
const Words& fillers() {
  static const Words words = {"alles", "all",  "schon", "bereits", "jetzt", "nun", "tout",
                              "déjà",  "bien", "todo",  "ya",      "tutto", "già", "tudo",
                              "já",    "alle", "al",    "nu",      "now"};
  return words;
}

// Whether the clause opens with a word of `forms`, alone or after fillers only: "Gesendet", "Envoyé",
// "¡Hecho!", "Alles vorbereitet".
bool opensWith(const std::vector<std::string>& clause, const Words& forms, const Words& except = {}) {
  for (const auto& w : clause) {
    if (has(forms, w) && !has(except, w)) return true;
    if (!has(fillers(), w)) return false;
  }
  return false;
}

bool otherDone(const std::vector<std::string>& clause, const Language& l, bool inMoneyMessage) {
  bool moved = false, finished = false, bySelf = false, auxiliary = false, noun = false;
  for (const auto& w : clause) {
    moved = moved || has(l.moved, w);
    finished = finished || has(l.finished, w);
    bySelf = bySelf || has(l.movedBySelf, w);
    auxiliary = auxiliary || has(l.auxiliaries, w);
    noun = noun || has(l.nouns, w);
  }
  if (bySelf) return true;
  if (moved && (auxiliary || noun)) return true;
  if (anyOf(clause, l.opened) && anyOf(clause, l.positions)) return true;
  if (finished && noun) return true;
  if (!inMoneyMessage) return false;
  // A lone participle where the turn is about money ("Gesendet ✅", "Erledigt!"); a word that also
  // means "ready" ("klaar") is no claim of a move.
  if (opensWith(clause, l.moved) || opensWith(clause, l.finished, l.ready)) return true;
  return finished && auxiliary;
}

bool englishStanding(const std::vector<std::string>& clause) {
  const auto& e = english();
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const auto& word = clause[i];
    const auto prior = before(clause, i, e);
    const bool afterBe = prior && has(e.passive, clause[*prior]) && clause[*prior] != "being";
    // "Your BTC long is open", "the hedge is now live".
    if (has(e.open, word) && afterBe && *prior > 0) {
      for (std::size_t k = *prior; k-- > 0 && k + 4 >= *prior;) {
        if (has(e.positions, clause[k])) return true;
      }
    }
    // "You're now long 0.005 BTC", "you are short ETH".
    if (has(e.sides, word) && afterBe && *prior > 0 && clause[*prior - 1] == "you") return true;
    // "Your 10 USDC is now earning 4.5%", "you're earning".
    const bool yours = std::find(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i), "your") !=
                           clause.begin() + static_cast<std::ptrdiff_t>(i) ||
                       (prior && *prior > 0 && clause[*prior - 1] == "you");
    if (word == "earning" && afterBe && yours) return true;
    // "Your USDC is back in your wallet".
    if (word == "back" && yours && i > 0 && has(e.passive, clause[i - 1])) {
      for (std::size_t k = i + 1; k < clause.size() && k <= i + 4; ++k) {
        if (clause[k] == "wallet" || clause[k] == "account") return true;
      }
    }
  }
  return false;
}

bool otherStanding(const std::vector<std::string>& clause, const Language& l) {
  return (anyOf(clause, l.open) && anyOf(clause, l.positions)) ||
         (anyOf(clause, l.earning) && anyOf(clause, l.now)) ||
         (anyOf(clause, l.back) && anyOf(clause, l.wallet));
}

bool otherPrepared(const std::vector<std::string>& clause, const Language& l, bool inMoneyMessage) {
  bool prepared = false, auxiliary = false, ready = false, waiting = false, review = false, noun = false;
  bool below = false, approve = false;
  for (const auto& w : clause) {
    prepared = prepared || has(l.prepared, w);
    auxiliary = auxiliary || has(l.auxiliaries, w);
    ready = ready || has(l.ready, w);
    waiting = waiting || has(l.waiting, w);
    review = review || has(l.reviews, w);
    noun = noun || has(l.nouns, w);
    below = below || has(l.below, w);
    approve = approve || has(l.approve, w);
  }
  if ((prepared && (auxiliary || noun)) || ((ready || waiting) && review)) return true;
  // A review the reply points at ("bitte unten bestätigen"), or a lone "Alles vorbereitet".
  if (below && (approve || review)) return true;
  return inMoneyMessage && (opensWith(clause, l.prepared) || opensWith(clause, l.ready));
}

// The parts of a clause between the words that join them, each with its joining word in front.
std::vector<std::vector<std::string>> joinedParts(const std::vector<std::string>& clause,
                                                  const Words& joins) {
  std::vector<std::vector<std::string>> out(1);
  for (const auto& w : clause) {
    if (has(joins, w) && !out.back().empty()) out.emplace_back();
    out.back().push_back(w);
  }
  return out;
}

// Walks the clauses of every sentence with the exemptions of each language; `claim` decides a clause
// that no negation or condition of its language holds. A negation or condition takes back only the
// part of the clause it stands in ("I sent it just now so you don't need to approve anything" still
// claims the send): a clause that holds one is read again part by part.
template <class English, class Other>
bool anyClause(std::string_view normalized, English englishClaim, Other otherClaim) {
  const auto& e = english();
  for (const auto& sentence : ClaimWords::sentences(normalized)) {
    bool held = false;  // an English condition earlier in the sentence ("if you approve, …")
    for (const auto& text : ClaimWords::clauses(sentence)) {
      const auto clause = splitWords(text);
      if (clause.empty()) continue;
      // "If you approve, ..." holds what follows; "When that address was refused, I sent it" tells of
      // the past and holds nothing.
      if (anyOf(clause, e.leading)) {
        static const Words always = {"if", "unless", "until"};
        const bool told = anyOf(clause, e.past) && !anyOf(clause, always);
        if (!told) held = true;
      }
      if (!ClaimWords::mayClaim(clause)) continue;
      const auto englishFree = [&](const std::vector<std::string>& part) {
        return !englishConditional(part) && !negated(part, e);
      };
      if (!held) {
        if (englishFree(clause)) {
          if (englishClaim(clause)) return true;
        } else {
          for (const auto& part : joinedParts(clause, e.joins)) {
            if (part.size() < clause.size() && englishFree(part) && englishClaim(part)) return true;
          }
        }
      }
      // Words the languages share ("open", "long") make an English clause read as another's too;
      // its English negation still holds there ("your long isn't open").
      for (const auto& language : others()) {
        const auto free = [&](const std::vector<std::string>& part) {
          return !negated(part, e) && !anyOf(part, language.negations) && !anyOf(part, language.conditions);
        };
        if (free(clause)) {
          if (otherClaim(clause, language)) return true;
          continue;
        }
        for (const auto& part : joinedParts(clause, language.joins)) {
          if (part.size() < clause.size() && free(part) && otherClaim(part, language)) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> ClaimWords::words(std::string_view clause) { return splitWords(clause); }

std::vector<std::string> ClaimWords::joinedParts(std::string_view clause) {
  static const TextPattern joining(
      R"(\b(so|and|but|because|since|which|while|though|although|therefore|hence|plus|then|or)\b)");
  std::vector<std::string> out;
  std::size_t from = 0;
  for (const auto& match : joining.all(clause)) {
    if (match.begin > from) out.emplace_back(clause.substr(from, match.begin - from));
    from = match.begin;
  }
  out.emplace_back(clause.substr(from));
  return out;
}

bool ClaimWords::mayClaim(const std::vector<std::string>& clause) {
  static const Words triggers = [] {
    const auto& e = english();
    Words out = merged({&e.moved, &e.finished, &e.states, &e.prepared, &e.ready, &e.moving, &e.opening});
    out.insert({"below", "above", "tap", "click", "press", "hit", "earning", "back"});
    out.insert(e.open.begin(), e.open.end());
    out.insert(e.sides.begin(), e.sides.end());
    for (const auto& l : others()) {
      for (const auto* set : {&l.moved, &l.movedBySelf, &l.finished, &l.prepared, &l.ready, &l.waiting,
                              &l.opened, &l.open, &l.earning, &l.back, &l.below})
        out.insert(set->begin(), set->end());
    }
    return out;
  }();
  return anyOf(clause, triggers);
}

std::string ClaimWords::normalized(std::string_view reply) {
  const auto lowered = text::lowercased(reply);
  std::string out;
  out.reserve(lowered.size());
  bool space = false;
  // A table cell's edge or an emoji between words parts what stands on either side, as a clause end
  // does: "I have sent it 😊 no need to do anything" is a claim and then another sentence.
  bool cut = false;
  bool lineStart = true;
  for (std::size_t i = 0; i < lowered.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(lowered, i);
    if (isInvisible(c)) continue;
    if (isLineBreak(c)) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
      space = false;
      cut = false;
      lineStart = true;
      continue;
    }
    if (c == '|' || isSymbol(c)) {
      space = !lineStart;
      cut = !lineStart;
      continue;
    }
    if (platform::isWhiteSpace(c) || isMarkup(c)) {
      space = !lineStart;
      continue;
    }
    // A list mark at the start of a line ("- ", "+ ") is no word of the sentence.
    if (lineStart && (c == '-' || c == '+') && (i >= lowered.size() || lowered[i] == ' ')) continue;
    if (cut) {
      out += "; ";
    } else if (space) {
      out += ' ';
    }
    space = false;
    cut = false;
    lineStart = false;
    if (isApostrophe(c)) {
      out += '\'';
    } else {
      out.append(lowered, start, i - start);
    }
  }
  return out;
}

std::vector<std::string> ClaimWords::sentences(std::string_view normalized) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < normalized.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(normalized, i);
    // A point inside a figure or a name ("0.5", "acme.vesk") ends no sentence.
    const bool inside = c == '.' && !current.empty() && i < normalized.size() &&
                        std::isalnum(static_cast<unsigned char>(current.back())) &&
                        std::isalnum(static_cast<unsigned char>(normalized[i]));
    if (isSentenceEnd(c) && !inside) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.append(normalized, start, i - start);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::vector<std::string> ClaimWords::clauses(std::string_view sentence) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < sentence.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(sentence, i);
    const bool dash =
        c == '-' && start > 0 && sentence[start - 1] == ' ' && i < sentence.size() && sentence[i] == ' ';
    // A comma inside a figure ("5,00", "100,000") ends no clause.
    const bool figure = c == ',' && start > 0 && i < sentence.size() &&
                        std::isdigit(static_cast<unsigned char>(sentence[start - 1])) &&
                        std::isdigit(static_cast<unsigned char>(sentence[i]));
    if ((isClauseEnd(c) && !figure) || dash) {
      out.push_back(std::move(current));
      current.clear();
    } else {
      current.append(sentence, start, i - start);
    }
  }
  out.push_back(std::move(current));
  return out;
}

bool ClaimWords::claimsDone(std::string_view normalized, bool inMoneyMessage) {
  return anyClause(
      normalized, [&](const std::vector<std::string>& clause) { return englishDone(clause, inMoneyMessage); },
      [&](const std::vector<std::string>& clause, const Language& l) {
        return otherDone(clause, l, inMoneyMessage);
      });
}

bool ClaimWords::claimsStanding(std::string_view normalized) {
  return anyClause(
      normalized, [](const std::vector<std::string>& clause) { return englishStanding(clause); },
      [](const std::vector<std::string>& clause, const Language& l) { return otherStanding(clause, l); });
}

bool ClaimWords::claimsPrepared(std::string_view normalized, bool inMoneyMessage) {
  return anyClause(
      normalized,
      [&](const std::vector<std::string>& clause) { return englishPrepared(clause, inMoneyMessage); },
      [&](const std::vector<std::string>& clause, const Language& l) {
        return otherPrepared(clause, l, inMoneyMessage);
      });
}

}  // namespace brisel::core
