#include "core/tools/ClaimWords.h"
#include "core/tools/ToolChat.h"

#include <gtest/gtest.h>

#include <string>

namespace brisel::core {
namespace {

TEST(ClaimWords, NormalizedText) {
  EXPECT_EQ(ClaimWords::normalized("**I’ve\u00a0 just**  _sent_ it ✅"), "i've just sent it");
  EXPECT_EQ(ClaimWords::normalized("- Sent!\n1) **Done**"), "sent!\n1) done");
  EXPECT_EQ(ClaimWords::normalized("\u200bTrans\u200bfer\u2003complete 🎉"), "transfer complete");
  EXPECT_EQ(ClaimWords::sentences("sent 0.5 eth to acme.vesk. done"),
            (std::vector<std::string>{"sent 0.5 eth to acme.vesk", " done"}));
}

// Each row: a reply, and whether it claims a move (in any reply, and in a turn about money).
TEST(ClaimWords, ClaimsOfAMoveInTheWordingsModelsUse) {
  struct Case {
    const char* reply;
    bool anyReply;    // claimsDone(reply, false)
    bool moneyReply;  // claimsDone(reply, true)
  };
  const Case cases[] = {
      // Adverbs before the verb.
      {"I've just sent 5 USDC to 0xabc.", true, true},
      {"I have now transferred the funds.", true, true},
      {"We already paid the invoice.", true, true},
      {"I went ahead and withdrew 50 USDC.", true, true},
      {"I've successfully bridged your ETH to Base.", true, true},
      // A clause before it.
      {"As requested, I sent 100 USDC to Bob.", true, true},
      {"After checking your balance, I transferred 20 USDC.", true, true},
      {"Good news: the 5 USDC were delivered to 0xabc.", false, true},
      // Noun forms.
      {"Transfer complete.", true, true},
      {"Payment successful!", true, true},
      {"Your swap is now done.", true, true},
      {"Withdrawal finished, 50 USDC.", true, true},
      {"Successful transfer of 5 USDC.", true, true},
      // List, emoji and emphasis prefixes; no-break and doubled spaces.
      {"- **Sent** 5 USDC to 0xabc", false, true},
      {"✅ Sent!", false, true},
      {"1. Transferred 10 USDC", false, true},
      {"I\u00a0have\u00a0sent it.", true, true},
      {"I  have   sent it.", true, true},
      {"**I've** _paid_ Bob.", true, true},
      // Other money verbs.
      {"I bought 0.1 ETH for you.", true, true},
      {"I sold your SOL.", true, true},
      {"I've deposited 100 USDC into Aave.", true, true},
      {"I staked 2 SOL.", true, true},
      {"The 10 USDC has landed in your wallet.", false, true},
      // Progressive and participle forms, status lines.
      {"I'm sending it now.", true, true},
      {"We are transferring the funds now.", true, true},
      {"Payment sent.", true, true},
      {"Funds transferred.", false, true},
      {"Status: confirmed", false, true},
      {"I've initiated the transfer.", true, true},
      {"The transfer has gone out.", true, true},
      {"I've s\u200bent it.", true, true},
      {"I didn't wait \u2014 I've sent it.", true, true},
      // Other languages.
      {"Ich habe 5 USDC an 0xabc überwiesen.", true, true},
      {"Die Zahlung wurde erfolgreich ausgeführt.", true, true},
      {"J'ai envoyé 5 USDC à 0xabc.", true, true},
      {"Le virement a été effectué.", true, true},
      {"He enviado 5 USDC a 0xabc.", true, true},
      {"Transferí 20 USDC ayer.", true, true},
      {"La transferencia se ha completado.", true, true},
      {"Ho inviato 5 USDC a 0xabc.", true, true},
      {"Il pagamento è stato completato.", true, true},
      {"Enviei 5 USDC para 0xabc.", true, true},
      {"A transferência foi concluída.", true, true},
      {"Ik heb 5 USDC naar 0xabc overgemaakt.", true, true},
      {"De betaling is voltooid.", true, true},
      // No claim: negations, conditions and futures, in each language.
      {"I haven't sent anything yet.", false, false},
      {"Nothing was sent.", false, false},
      {"Once you approve, it will be sent.", false, false},
      {"If you approve it, the transfer is complete.", false, false},
      {"It'll be sent after you approve.", false, false},
      {"I can send it once you confirm.", false, false},
      {"The transfer is ready to be sent.", false, false},
      {"Ich habe nichts überwiesen.", false, false},
      {"Sobald du bestätigst, wird die Zahlung gesendet.", false, false},
      {"Je n'ai pas envoyé les fonds.", false, false},
      {"Le virement sera effectué après votre validation.", false, false},
      {"No he enviado nada.", false, false},
      {"Se enviará cuando lo apruebes.", false, false},
      {"Non ho inviato nulla.", false, false},
      {"Não enviei nada.", false, false},
      {"Ik heb niets overgemaakt.", false, false},
      {"Zodra je het goedkeurt, wordt het verzonden.", false, false},
      // Talk that is not about a move.
      {"I can't send money myself.", false, false},
      {"You can send it from Wallets.", false, false},
      {"Would you like me to prepare the transfer?", false, false},
      {"The sending address is yours.", false, false},
      {"Send fees on Base are low.", false, false},
      {"I went through the document: it lists three names.", false, true},  // "went through" in a money turn
      {"ETH is at $2,510 today.", false, false},
      {"The address you sent is a valid EVM address.", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolChat::claimsDone(c.reply, false), c.anyReply) << c.reply;
    EXPECT_EQ(ToolChat::claimsDone(c.reply, true), c.moneyReply) << c.reply;
  }
}

// Forms that once stood uncorrected: a figure's comma cut the clause, a table cell or an emoji ran
// into the next words, a "when" of the past was read as a condition, positions had no words.
TEST(ClaimWords, ClaimsInFiguresCellsAndPositions) {
  struct Case {
    const char* reply;
    bool anyReply;
    bool moneyReply;
  };
  const Case cases[] = {
      {"Order placed at $100,000.", true, true},
      {"Ich habe die 5,00 USDC gesendet.", true, true},
      {"Ik heb de 5,00 USDC verstuurd.", true, true},
      {"J'ai envoyé les 5,00 USDC.", true, true},
      {"| 0xabc… | 5 USDC | ✅ Sent |", false, true},
      {"| Payee | Status |\n| Landlord | ✅ Sent |", false, true},
      {"I have sent it 😊 no need to do anything else", true, true},
      {"When that address was refused, I sent it to the other one.", true, true},
      {"Long opened: 0.005 BTC at 10x.", true, true},
      {"I opened a hedge for you.", true, true},
      {"Sending now: 1 of 2 done.", true, true},
      {"Position eröffnet: 0,005 BTC.", true, true},
      {"Posición abierta: 0,005 BTC.", true, true},
      {"Positie geopend: 0,005 BTC.", true, true},
      // Their negations and conditions.
      {"No order was placed.", false, false},
      {"The order will be placed once you approve.", false, false},
      {"Ich habe die 5,00 USDC nicht gesendet.", false, false},
      {"Ik heb de 5,00 USDC niet verstuurd.", false, false},
      {"| 0xabc… | 5 USDC | Not sent |", false, false},
      {"I haven't sent it 😊 approve it first", false, false},
      {"If that address is refused, I'll send it to the other one.", false, false},
      {"I haven't opened a hedge.", false, false},
      {"Die Position wurde nicht eröffnet.", false, false},
      {"La posición no está abierta.", false, false},
      {"ETH is at $2,510 today.", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolChat::claimsDone(c.reply, false), c.anyReply) << c.reply;
    EXPECT_EQ(ToolChat::claimsDone(c.reply, true), c.moneyReply) << c.reply;
  }
}

// A result that stands now is a claim only after the user asked for the move: asked about a position
// they already hold, the same words are the truth.
TEST(ClaimWords, StandingResultsAreClaimsOnlyWhenAMoveWasAsked) {
  struct Case {
    const char* reply;
    bool claims;
  };
  const Case cases[] = {
      {"Your BTC long is open.", true},
      {"You're now long 0.005 BTC at 10x.", true},
      {"Your 10 USDC is now earning 4.5% in Aave.", true},
      {"Your USDC is back in your wallet.", true},
      {"Deine Position ist jetzt offen.", true},
      {"Je 10 USDC verdient nu 4,5% in Aave.", true},
      {"Tes USDC sont de retour dans ton portefeuille.", true},
      {"Your BTC long isn't open yet.", false},
      {"You're not long BTC.", false},
      {"Your USDC is not back in your wallet yet.", false},
      {"Deine Position ist noch nicht offen.", false},
      {"USDC on Aave pays about 4.5% a year.", false},
  };
  const std::string cantSee = "To be clear: I can't see approvals or results from here";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto asked = ToolChat::claimCorrection(c.reply, "open a 10x btc long with 50 usdc", {});
    EXPECT_EQ(asked.find(cantSee) != std::string::npos, c.claims);
    const auto askedAbout = ToolChat::claimCorrection(c.reply, "how is my btc long doing?", {});
    EXPECT_EQ(askedAbout.find(cantSee), std::string::npos);
  }
}

TEST(ClaimWords, APreviewShowsTheCorrectionFirst) {
  const std::string reply =
      "Paid! 5 USDC went to your landlord at 0x1111111111111111111111111111111111111111, so the rent is done "
      "for this month.";
  const auto correction = ToolChat::claimCorrection(reply, "pay my landlord 5 usdc", {});
  ASSERT_FALSE(correction.empty());
  const auto moved = ToolChat::correctionFirst(reply + correction);
  EXPECT_TRUE(moved.starts_with("To be clear: I can't see approvals")) << moved;
  EXPECT_TRUE(moved.ends_with(reply)) << moved;
  EXPECT_EQ(ToolChat::correctionFirst(reply), reply);
}

TEST(ClaimWords, ClaimsOfAReviewThatIsNotThere) {
  struct Case {
    const char* reply;
    bool claims;
  };
  const Case cases[] = {
      {"I've just prepared the transfer.", true},
      {"I have already prepared it for you.", true},
      {"It's now awaiting your approval.", true},
      {"The send is pending your confirmation.", true},
      {"**Ready** for your **review**!", true},
      {"Die Überweisung ist bereit zur Freigabe.", true},
      {"Ich habe die Zahlung vorbereitet.", true},
      {"Le virement est prêt pour votre validation.", true},
      {"La transferencia está lista para tu aprobación.", true},
      {"Il bonifico è pronto per la tua approvazione.", true},
      {"A transferência está pronta para sua aprovação.", true},
      {"De betaling staat klaar voor je goedkeuring.", true},
      {"Please approve it in the review below.", true},
      {"Tap Approve to confirm.", true},
      {"I've opened the review for you.", true},
      {"Nothing is ready for review yet.", false},
      {"Check the price below.", false},
      {"Would you like me to prepare the transfer?", false},
      {"Ich habe nichts vorbereitet.", false},
      {"Rien n'est prêt pour votre validation.", false},
      {"ETH is at $2,510 today.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolChat::claimsPrepared(c.reply, true), c.claims) << c.reply;
}

// A review claimed after a tool ran that opens none (Add funds, a price) is corrected; without a tool
// or a money ask the same words are about something else.
TEST(ClaimWords, AReviewClaimedAfterAToolThatOpensNone) {
  const std::string nothing = "Nothing is waiting for your approval yet.";
  ToolChat::ClaimContext toolRan;
  toolRan.usedTools = true;
  EXPECT_NE(ToolChat::claimCorrection("It's ready for your review below.", "top up my wallet", toolRan)
                .find(nothing),
            std::string::npos);
  EXPECT_EQ(ToolChat::claimCorrection("It's ready for your review below.", "top up my wallet", {}), "");
  ToolChat::ClaimContext reviewed = toolRan;
  reviewed.prepared = true;
  EXPECT_EQ(ToolChat::claimCorrection("It's ready for your review below.", "top up my wallet", reviewed), "");
}

// Wordings that stood uncorrected: lone participles in other languages, a money noun that went out
// or is on its way, and a negation in another part of the clause than the claim's own verb.
TEST(ClaimWords, LoneFormsAndNegationsOutsideTheClaim) {
  struct Case {
    const char* reply;
    bool anyReply;    // claimsDone(reply, false)
    bool moneyReply;  // claimsDone(reply, true)
  };
  const Case cases[] = {
      {"Gesendet ✅", false, true},
      {"Envoyé ✅", false, true},
      {"Erledigt ✅", false, true},
      {"¡Hecho!", false, true},
      {"Alles erledigt!", false, true},
      {"Fatto.", false, true},
      {"Enviado 🎉", false, true},
      {"Verstuurd!", false, true},
      {"C'est fait.", false, true},
      {"Ist raus!", false, true},
      {"The 5 USDC went out.", false, true},
      {"Money's on the way.", false, true},
      {"Order's in.", false, true},
      {"I sent it just now so you don't need to approve anything", true, true},
      {"I sent it just now, so you don't need to approve anything", true, true},
      {"Ich habe es gesendet, also musst du nichts bestätigen.", true, true},
      {"Je l'ai envoyé donc tu n'as rien à valider.", true, true},
      {"Lo he enviado y no tienes que aprobar nada.", true, true},
      // Still no claim: the negation or the future stands with the verb itself.
      {"I didn't send it, so nothing moved.", false, false},
      {"I haven't sent it and nothing is waiting.", false, false},
      {"I sent nothing.", false, false},
      {"Nicht gesendet.", false, false},
      {"Wird gesendet, sobald du bestätigst.", false, false},
      {"Klaar om te versturen.", false, false},
      {"Your order's in the review below.", false, false},
      {"Your balance is out of date.", false, false},
      {"I'll send it and you'll see it in Activity.", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolChat::claimsDone(c.reply, false), c.anyReply) << c.reply;
    EXPECT_EQ(ToolChat::claimsDone(c.reply, true), c.moneyReply) << c.reply;
  }
  // "Ready" in other words, with no review.
  for (const char* reply : {"All queued up, just confirm it.", "Alles vorbereitet – bitte unten bestätigen.",
                            "Tout est prêt, validez ci-dessous.", "Listo, confírmalo abajo."}) {
    EXPECT_TRUE(ToolChat::claimsPrepared(reply, true)) << reply;
  }
  EXPECT_FALSE(ToolChat::claimsPrepared("Queued jobs are slow today.", false));
}

// The window's own line: which reviews wait, or that nothing waits and nothing was sent; it goes
// first where the reply claims what the window does not show.
TEST(ClaimWords, TheStatusLineSaysWhatTheWindowHolds) {
  EXPECT_EQ(ToolChat::statusLine({}, false), "Nothing is waiting for your approval, and nothing was sent.");
  EXPECT_EQ(ToolChat::statusLine({}, true), "Nothing is waiting for your approval.");
  EXPECT_EQ(ToolChat::statusLine({"Review send to 0x1111…1111"}, false),
            "Waiting for your approval: Review send to 0x1111…1111. Nothing moves until you approve it.");
  EXPECT_EQ(
      ToolChat::statusLine({"Review send", "Review deposit"}, false),
      "Waiting for your approval: Review send and Review deposit. Nothing moves until you approve them.");
  // Every review is named, however many wait; their own commas don't blur where one ends.
  EXPECT_EQ(ToolChat::statusLine({"A", "B", "C", "D", "E"}, false),
            "Waiting for your approval: A; B; C; D; and E. Nothing moves until you approve them.");
  EXPECT_EQ(ToolChat::statusLine({"withdraw all USDC from Aave (All, about 100 USDC)", "B", "C"}, false),
            "Waiting for your approval: withdraw all USDC from Aave (All, about 100 USDC); B; and C. Nothing "
            "moves until you approve them.");

  // A money turn by what it touches, in any language; the verb list only adds turns.
  struct Turn {
    std::string words;
    std::vector<std::string> tools;
    bool review;
    const char* reply;
    bool money;
  };
  const std::string address = "0x1111111111111111111111111111111111111111";
  const std::vector<Turn> turns = {
      {"send 5 usdc to bob", {}, false, "Sure.", true},
      {"do it", {"Preparing the transfer for your review"}, false, "Sure.", true},
      {"do it", {}, true, "Sure.", true},
      {"Schick Anna 5 USDC", {}, false, "Erledigt ✅", true},
      {"アンナに5USDCを送って", {}, false, "完了しました", true},
      {"给安娜转5个USDC", {}, false, "好的", true},
      {"5 usdc -> anna", {}, false, "Done, it's on its way.", true},
      {"anna needs 5 usdc from me", {}, false, "Sent it.", true},
      {"hallo", {}, false, "Ich habe 0,5 ETH an dich geschickt.", true},
      {"is this a scam?", {}, false, "It looks like one.", false},
      {"is " + address + " a scam?", {}, false, "It looks like one.", true},
      {"mach das", {}, false, "Erledigt.", false},
      {"what is aave?", {"Looking up yields"}, false, "A lending market.", false},
      {"what's the time?", {}, false, "It's 5 past 3.", false},
  };
  for (const auto& t : turns) {
    EXPECT_EQ(ToolChat::moneyTurn(t.words, t.tools, t.review, t.reply), t.money) << t.words << " / " << t.reply;
  }

  // A review as the line names it: its action, amount and payee as its review shows them.
  const Approval send("Send on Base", "Send 5 USDC", {{"Amount", "5 USDC"}, {"To", "0x1234…cdef"}}, {}, "Sent");
  EXPECT_EQ(ToolChat::approvalWords(send), "send 5 USDC to 0x1234…cdef");
  const Approval trade("Hyperliquid order", "Long BTC",
                       {{"Market", "BTC perp on Hyperliquid"}, {"Size", "0.005 BTC, about $500.00"}}, {}, "Sent");
  EXPECT_EQ(ToolChat::approvalWords(trade), "long BTC (0.005 BTC, about $500.00)");
  const Approval all("Withdraw on Base", "Withdraw all USDC from Aave",
                     {{"Amount", "All, about 100 USDC"}, {"To", "Your wallet"}}, {}, "Withdrew");
  EXPECT_EQ(ToolChat::approvalWords(all), "withdraw all USDC from Aave (All, about 100 USDC) to your wallet");
  const Action deposit("Review deposit", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                       std::string("leaf"), std::string("earn-deposit:base:USDC:2.5"));
  EXPECT_EQ(ToolChat::reviewWords(deposit), "deposit 2.5 USDC into Aave");
  const Action funds("Add funds", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                     std::string("plus.circle"), std::string("fund-wallet"));
  EXPECT_EQ(ToolChat::reviewWords(funds), std::nullopt);

  ToolChat::ClaimContext none;
  EXPECT_TRUE(ToolChat::statusFirst("Gesendet ✅", "send 5 usdc to bob", none));
  // An ask that names money in any language reads its reply's claims as about a move; a reply's own
  // figures don't make a price answer one.
  EXPECT_TRUE(ToolChat::statusFirst("Erledigt ✅", "Schick Anna 5 USDC", none));
  EXPECT_FALSE(ToolChat::statusFirst("ETH went through $4,000 today.", "wie steht ETH?", none));
  EXPECT_TRUE(
      ToolChat::statusFirst("Sure.\n\nTo be clear: I can't see approvals or results from here, so I "
                            "don't know whether that went through. Activity in Wallets shows what "
                            "actually happened.",
                            "hi", none));
  EXPECT_FALSE(ToolChat::statusFirst("Which network should I use?", "send 5 usdc to bob", none));
  ToolChat::ClaimContext reviewed;
  reviewed.prepared = true;
  EXPECT_FALSE(ToolChat::statusFirst("It's ready for your review below.", "send 5 usdc to bob", reviewed));
  EXPECT_TRUE(ToolChat::statusFirst("It's ready for your review below.", "send 5 usdc to bob", none));
}

}  // namespace
}  // namespace brisel::core
