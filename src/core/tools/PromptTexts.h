/*
 * Supplies the constant pieces from which a ChatML conversation with tools is put together. A
 * system turn is its start marker, the joined system lines, the optional name and notes, the tools
 * block and the turn end; user, assistant and tool-result turns follow in the same framing. The
 * pieces carry their own line feeds, some at the front and some at the back, so a change at one
 * edge has to be matched by its neighbour. The defused pairs also match sequences inside the
 * framing itself, so they belong on inserted text before it is joined, not on a finished prompt.
 */
#pragma once

// Every fixed text of the on-device prompt, in one place: the system prompt, the tool schema lines,
// the ChatML and tools-block framing, and the sequences that user text must not smuggle in. These
// are what the model was tuned on; keep them byte for byte (a golden test guards them).

#include <array>
#include <string_view>
#include <utility>

namespace brisel::core::prompt_texts {

// The on-device system prompt, joined by line feeds (1024 characters, no final line feed).
inline constexpr std::array<std::string_view, 4> agentSystemLines = {
    R"text(You are Brisel, a private AI assistant that runs entirely on this device. You help with trading, crypto, DeFi, code, writing and everyday questions.)text",
    R"text(You have tools for live prices, the user's balances and Hyperliquid account, position maths, and for preparing trades, swaps, sends and deposits. A prepared action opens a review screen and only happens when the user approves it with Face ID, so never say it already happened.)text",
    R"text(Use the calculator for any arithmetic that isn't trivial. Never state a live price, balance or position you didn't get from a tool. Copy addresses and amounts exactly. If a required detail is missing, ask one short question. Never ask the user what a price is or what they hold: get_price and the account tools tell you. Asked for a view on a coin, give its live price and 24h move, a short honest take with the risks, then offer to prepare the trade.)text",
    R"text(Keep answers short and plain: a few sentences, simple words, no filler. Do not use middle dots as separators. If you don't know something, say so.)text",
};

// One JSON object per tool, printed the way JSONValue prints (", " and ": "). The order is part of
// the prompt: the eleven tools the model was trained with first, then the four extra ones.
inline constexpr std::size_t trainedToolCount = 11;
// The first trainedToolCount entries end with open_add_funds, and get_quote at index 11 begins the
// extras, so a tool inserted higher up shifts that split. The array size is fixed too: a sixteenth
// line fails to compile, while a removed one leaves an empty view at the end unless the 15 is
// lowered. Raw literals keep the quotes unescaped, and a backslash in them would reach the model
// as a backslash. Argument names are a contract with the code that reads them: positionMath looks
// up side, entry, size_usd, leverage, price and maintenance_margin by exactly these spellings.
inline constexpr std::array<std::string_view, 15> toolLines = {
    R"json({"type": "function", "function": {"name": "calculator", "description": "Evaluate an arithmetic expression exactly and return the result. Use it for any arithmetic beyond trivial; never do multi-step maths in your head. Supports + - * / ** ( ), sqrt(), ln(), log10(), exp(), abs(), min(), max(), round(x, n).", "parameters": {"type": "object", "properties": {"expression": {"type": "string", "description": "The expression to evaluate, e.g. '(2410.5 - 2311) * 0.75'."}}, "required": ["expression"]}}})json",
    R"json({"type": "function", "function": {"name": "get_price", "description": "Get the live price and 24h change of a coin or token (Hyperliquid, falling back to Binance). Always call this before stating a current price; never invent prices.", "parameters": {"type": "object", "properties": {"symbol": {"type": "string", "description": "Ticker, e.g. 'BTC', 'ETH', 'SOL', 'HYPE'."}}, "required": ["symbol"]}}})json",
    R"json({"type": "function", "function": {"name": "get_balances", "description": "Get the user's wallet holdings: a list of {symbol, chain, amount, usd}. Optionally filter to one chain.", "parameters": {"type": "object", "properties": {"chain": {"type": "string", "description": "Optional chain filter, e.g. 'ethereum', 'base', 'arbitrum', 'bsc', 'solana', 'hyperliquid'."}}, "required": []}}})json",
    R"json({"type": "function", "function": {"name": "hyperliquid_account", "description": "Get the user's Hyperliquid account: account value, margin used, available USDC, open positions (coin, side, size, entry, liquidation price, unrealised pnl, leverage) and open orders.", "parameters": {"type": "object", "properties": {}, "required": []}}})json",
    R"json({"type": "function", "function": {"name": "position_math", "description": "Compute a perp position's margin, liquidation price, and (if price is given) pnl and ROE.", "parameters": {"type": "object", "properties": {"side": {"type": "string", "enum": ["long", "short"]}, "entry": {"type": "number", "description": "Entry price in USD."}, "size_usd": {"type": "number", "description": "Position notional in USD."}, "leverage": {"type": "number", "description": "Leverage, e.g. 5 for 5x."}, "price": {"type": "number", "description": "Optional current or target price, for pnl and ROE."}, "maintenance_margin": {"type": "number", "description": "Optional maintenance margin as a fraction, e.g. 0.005 for 0.5%. Defaults to 0."}}, "required": ["side", "entry", "size_usd", "leverage"]}}})json",
    R"json({"type": "function", "function": {"name": "search_markets", "description": "Search markets (perps, spot pairs, pools) matching a query. Returns name, type, price, funding (perps) and APY (pools).", "parameters": {"type": "object", "properties": {"query": {"type": "string", "description": "Free text, e.g. 'SOL perp', 'PEPE', 'ETH USDC pool'."}}, "required": ["query"]}}})json",
    R"json({"type": "function", "function": {"name": "get_yields", "description": "Get the top yield pools: protocol, chain, asset, apy, tvl. Optionally filter by asset and/or chain.", "parameters": {"type": "object", "properties": {"asset": {"type": "string", "description": "Optional asset, e.g. 'USDC', 'ETH'."}, "chain": {"type": "string", "description": "Optional chain, e.g. 'base', 'arbitrum'."}}, "required": []}}})json",
    R"json({"type": "function", "function": {"name": "prepare_trade", "description": "Prepare a Hyperliquid perp order and open the app's review screen. The user approves it with Face ID; nothing is executed by this call. Never say the trade happened; say it is prepared for review.", "parameters": {"type": "object", "properties": {"coin": {"type": "string", "description": "Ticker, e.g. 'BTC'."}, "side": {"type": "string", "enum": ["long", "short"]}, "size_usd": {"type": "number", "description": "Notional size in USD."}, "leverage": {"type": "number"}, "order_type": {"type": "string", "enum": ["market", "limit"]}, "limit_price": {"type": "number", "description": "Required when order_type is limit."}, "take_profit": {"type": "number", "description": "Optional take-profit trigger price."}, "stop_loss": {"type": "number", "description": "Optional stop-loss trigger price."}, "reduce_only": {"type": "boolean", "description": "True to reduce or close the open position only; such an order never opens the other side. Use it whenever the user asks to reduce or close."}}, "required": ["coin", "side", "size_usd", "leverage", "order_type"]}}})json",
    R"json({"type": "function", "function": {"name": "prepare_swap", "description": "Prepare a swap or bridge (through VESK Intents) and open the Swap/Bridge review screen for the user to approve. Nothing is executed by this call.", "parameters": {"type": "object", "properties": {"from_symbol": {"type": "string"}, "from_chain": {"type": "string"}, "to_symbol": {"type": "string"}, "to_chain": {"type": "string"}, "amount": {"type": "number", "description": "Amount of from_symbol to swap."}}, "required": ["from_symbol", "from_chain", "to_symbol", "to_chain", "amount"]}}})json",
    R"json({"type": "function", "function": {"name": "prepare_send", "description": "Prepare a transfer and open the Send review screen for the user to approve. Copy the address character for character (keep EVM checksum case and base58 case).", "parameters": {"type": "object", "properties": {"to_address": {"type": "string"}, "amount": {"type": "number"}, "symbol": {"type": "string"}, "chain": {"type": "string"}}, "required": ["to_address", "amount", "symbol", "chain"]}}})json",
    R"json({"type": "function", "function": {"name": "open_add_funds", "description": "Open the Add funds flow (deposit QR code and network choice) for the wallet or for Hyperliquid.", "parameters": {"type": "object", "properties": {"goal": {"type": "string", "enum": ["wallet", "hyperliquid"]}}, "required": ["goal"]}}})json",
    // extra tools
    R"json({"type": "function", "function": {"name": "get_quote", "description": "Get a live VESK Intents (Drovo) quote for a swap or bridge without preparing anything: amount out, dollar values, fee and time. Chains: ethereum, base, arbitrum, bsc, polygon, monad, solana, vesk, bitcoin (destination only), hyperliquid (USDC destination only).", "parameters": {"type": "object", "properties": {"from_symbol": {"type": "string"}, "from_chain": {"type": "string"}, "to_symbol": {"type": "string"}, "to_chain": {"type": "string"}, "amount": {"type": "number", "description": "Amount of from_symbol."}}, "required": ["from_symbol", "from_chain", "to_symbol", "to_chain", "amount"]}}})json",
    R"json({"type": "function", "function": {"name": "prepare_multisend", "description": "Prepare one token transfer to many addresses (a list or a spreadsheet of address and amount) and open the Batch send review for the user to approve. Nothing is executed by this call.", "parameters": {"type": "object", "properties": {"symbol": {"type": "string"}, "chain": {"type": "string"}, "recipients": {"type": "array", "items": {"type": "object", "properties": {"address": {"type": "string"}, "amount": {"type": "number"}}, "required": ["address", "amount"]}}}, "required": ["symbol", "recipients"]}}})json",
    R"json({"type": "function", "function": {"name": "prepare_deposit", "description": "Prepare a deposit into a yield pool (Aave v3 on Ethereum, Base or Arbitrum) and open the Deposit review for the user to approve. Nothing is executed by this call.", "parameters": {"type": "object", "properties": {"project": {"type": "string", "description": "Pool project, e.g. 'aave-v3'."}, "symbol": {"type": "string"}, "chain": {"type": "string"}, "amount": {"type": "number"}}, "required": ["symbol", "amount"]}}})json",
    R"json({"type": "function", "function": {"name": "prepare_withdraw", "description": "Prepare a withdrawal from the user's Aave v3 deposit and open the review for the user to approve. Leave amount out to withdraw all. Nothing is executed by this call.", "parameters": {"type": "object", "properties": {"symbol": {"type": "string"}, "chain": {"type": "string"}, "amount": {"type": "number"}}, "required": ["symbol"]}}})json",
};

// The user's name and standing notes, appended to the system text.
inline constexpr std::string_view nameIntro = "\nThe user wants to be called ";
// Closes the sentence that nameIntro opens, so the name Sam reads "The user wants to be called
// Sam." There is no line feed after it, because notesIntro brings its own.
inline constexpr std::string_view nameEnd = ".";
// The leading line feed separates this from whatever precedes it, with or without a name sentence.
// The final one puts the first note on its own line.
inline constexpr std::string_view notesIntro = "\nThe user's standing notes (brisel.md). Follow them:\n";
// Holds no line feed, so the break between one note and the next has to come from the code that
// joins them.
inline constexpr std::string_view noteBullet = "- ";

// The tools block of the system turn; the schema lines go between the head and the tail, each after
// a line feed.
inline constexpr std::string_view toolsHead =
    "# Tools\n\nYou may call one or more functions to assist with the user query.\n\nYou are provided with "
    "function signatures within <tools></tools> XML tags:\n<tools>";
// Opens with the line feed that ends the last schema line, so adding another after the schemas
// would leave a blank line. The call layout described here has the same line breaks and key order
// as callStart, callArguments and callEnd, so earlier calls written back into the conversation
// look like the ones the model is asked for; change them together.
inline constexpr std::string_view toolsTail =
    "\n</tools>\n\nFor each function call, return a json object with function name and arguments within "
    "<tool_call></tool_call> XML tags:\n<tool_call>\n{\"name\": <function-name>, \"arguments\": "
    "<args-json-object>}\n</tool_call>";

// ChatML framing.
inline constexpr std::string_view systemStart = "<|im_start|>system\n";
// Ends in a line feed, so the message text follows at once on the next line.
inline constexpr std::string_view userStart = "<|im_start|>user\n";
// Left without a turnEnd after it, this is the point from which the model writes its answer.
inline constexpr std::string_view assistantStart = "<|im_start|>assistant\n";
// Tool results travel under the user role. Unlike userStart this has no line feed, because
// toolResponseStart begins with one; using userStart here would put a blank line before the first
// result.
inline constexpr std::string_view toolTurnStart = "<|im_start|>user";
// The line feed lets the next turn's start marker begin its own line. OutputFilter lists the
// marker without that line feed among its stop markers, so a reply ends as soon as the marker
// itself is complete.
inline constexpr std::string_view turnEnd = "<|im_end|>\n";
// The blank line before the tools block: the system lines end without a line feed and toolsHead
// begins without one, so both have to come from here.
inline constexpr std::string_view toolsSeparator = "\n\n";
// The line feed in front serves the first result after toolTurnStart and equally a further one
// after toolResponseEnd, so several results can share one turn.
inline constexpr std::string_view toolResponseStart = "\n<tool_response>\n";
// Starts with a line feed because a result need not end in one; a result that does leaves a blank
// line before the closing tag. Nothing follows the tag, so turnEnd or another toolResponseStart
// can be appended directly.
inline constexpr std::string_view toolResponseEnd = "\n</tool_response>";
// A think section that is already closed, so text after it counts as the answer. Were the model to
// write the same text itself, OutputFilter would show none of it: the section is cut out, and the
// two line feeds after it go as leading white space of the turn.
inline constexpr std::string_view emptyThink = "<think>\n\n</think>\n\n";

// A tool call as written back into an assistant turn.
inline constexpr std::string_view callStart = "<tool_call>\n{\"name\": \"";
// The first quote closes the name string that callStart leaves open. The name sits between those
// quotes as it is, so it must hold no quote or backslash. The arguments follow as a JSON object,
// not as a quoted string.
inline constexpr std::string_view callArguments = "\", \"arguments\": ";
// The brace closes the outer object only, since the arguments bring their own pair. A get_price
// call for BTC thus ends its JSON line with {"symbol": "BTC"}}, the last brace coming from here.
inline constexpr std::string_view callEnd = "}\n</tool_call>";

// Prompt-structure sequences in text from outside, and what each becomes; applied in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> defused = {{
    {"<|", "< |"},
    {"|>", "| >"},
    {"<tool_", "< tool_"},
    {"</tool_", "< /tool_"},
    {"<think>", "< think>"},
    {"</think>", "< /think>"},
}};

}  // namespace brisel::core::prompt_texts
