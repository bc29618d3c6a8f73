"""The market services the money pages read, stood in for on loopback: one plain HTTP server whose
paths start with the service's name, answering in each service's own shapes with fixed figures of a
calm day (prices, the perp exchange's info endpoint, prediction markets, yields and their charts,
protocol TVL, the Solana token list and its prices). A start points its settings at it through
`settings()`. Requests it has no answer for get a 404 and are kept in `unknown`, so a walk can say
what a page asked for that nobody answered. The paths under any of `garbage`'s prefixes are answered
with 200 and a body that is not JSON (a proxy's error page), as a broken service of the user's would.

  market_standins.py            serves until interrupted, printing its settings (to look at by hand)
  market_standins.py --garbage  the same, every answer not JSON
"""
import http.server
import json
import re
import sys
import threading
import time
import urllib.parse

# ---- the figures ----

# The price service: coin id to the dollar price and its change over a day, in per cent.
PRICES = {
    "ethereum": (3412.55, 1.84),
    "binancecoin": (712.40, -0.42),
    "solana": (187.30, 2.65),
    "monad": (0.0452, 5.10),
    "polygon-ecosystem-token": (0.4810, -1.20),
    "usd-coin": (1.0, 0.01),
    "tether": (1.0, -0.02),
    "vesk": (1.2650, 0.75),
}

# The perp exchange's markets: name, mark price, the price a day ago, funding per hour, open
# interest (in coins), the day's volume (in dollars), the size decimals and the highest leverage.
PERPS = [
    ("BTC", 97250.0, 95810.0, 0.0000125, 28412.37, 2_154_300_000.0, 5, 40),
    ("ETH", 3411.8, 3350.2, 0.0000100, 612_503.2, 1_187_000_000.0, 4, 25),
    ("SOL", 187.32, 182.41, 0.0000113, 3_120_455.0, 402_500_000.0, 2, 20),
    ("HYPE", 24.871, 24.102, 0.0000087, 14_302_118.0, 198_700_000.0, 2, 10),
    ("DOGE", 0.31852, 0.32408, -0.0000021, 410_220_310.0, 88_400_000.0, 0, 10),
]
# The builder dex's markets (the same fields), named with the dex's prefix.
BUILDER_PERPS = [
    ("xyz:TSLA", 428.15, 421.70, 0.0000050, 48_120.0, 31_200_000.0, 3, 10),
    ("xyz:NVDA", 182.64, 180.02, 0.0000050, 102_400.0, 27_900_000.0, 3, 10),
]

# Lending and staking pools, as the yields service lists them.
POOLS = [
    {"pool": "aa70268e-4b52-42bf-a116-608b370f9501", "chain": "Ethereum", "project": "aave-v3", "symbol": "USDC",
     "tvlUsd": 2_104_553_112, "apy": 4.82, "apyBase": 4.82, "apyReward": None, "apyMean30d": 5.11,
     "stablecoin": True, "ilRisk": "no", "exposure": "single", "poolMeta": None, "outlier": False,
     "underlyingTokens": ["0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48"]},
    {"pool": "f981a304-bb6c-45b8-b0c5-fd2f515ad23a", "chain": "Ethereum", "project": "aave-v3", "symbol": "USDT",
     "tvlUsd": 1_611_208_440, "apy": 4.37, "apyBase": 4.37, "apyReward": None, "apyMean30d": 4.62,
     "stablecoin": True, "ilRisk": "no", "exposure": "single", "poolMeta": None, "outlier": False,
     "underlyingTokens": ["0xdAC17F958D2ee523a2206206994597C13D831ec7"]},
    {"pool": "7e0661bf-8cf3-45e6-9424-31916d4c7b84", "chain": "Base", "project": "aave-v3", "symbol": "USDC",
     "tvlUsd": 402_118_950, "apy": 5.36, "apyBase": 5.36, "apyReward": None, "apyMean30d": 5.02,
     "stablecoin": True, "ilRisk": "no", "exposure": "single", "poolMeta": None, "outlier": False,
     "underlyingTokens": ["0x833589fCD6eDb6E08f4c7C32D4f71b54bdA02913"]},
    {"pool": "d9fa8e14-0447-4207-9ae8-7810199dfa1f", "chain": "Solana", "project": "kamino-lend", "symbol": "USDC",
     "tvlUsd": 251_740_003, "apy": 6.14, "apyBase": 5.70, "apyReward": 0.44, "apyMean30d": 6.41,
     "stablecoin": True, "ilRisk": "no", "exposure": "single", "poolMeta": None, "outlier": False,
     "underlyingTokens": ["EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v"]},
    {"pool": "747c1d2a-c668-4682-b9f9-296708a3dd90", "chain": "Ethereum", "project": "lido", "symbol": "STETH",
     "tvlUsd": 24_513_420_117, "apy": 2.71, "apyBase": 2.71, "apyReward": None, "apyMean30d": 2.88,
     "stablecoin": False, "ilRisk": "no", "exposure": "single", "poolMeta": None, "outlier": False,
     "underlyingTokens": ["0x0000000000000000000000000000000000000000"]},
    {"pool": "0f45d730-b279-4629-8e11-ccb5cc3038b4", "chain": "Solana", "project": "jito-liquid-staking",
     "symbol": "JITOSOL", "tvlUsd": 2_380_117_560, "apy": 7.64, "apyBase": 7.64, "apyReward": None,
     "apyMean30d": 7.71, "stablecoin": False, "ilRisk": "no", "exposure": "single", "poolMeta": None,
     "outlier": False, "underlyingTokens": ["So11111111111111111111111111111111111111112"]},
]

# Protocols as the TVL service lists them.
PROTOCOLS = [
    {"name": "Aave V3", "slug": "aave-v3", "category": "Lending", "tvl": 32_104_553_112, "change_1d": 0.8, "change_7d": 2.4,
     "chains": ["Ethereum", "Base", "Arbitrum"], "url": "https://app.aave.com"},
    {"name": "Lido", "slug": "lido", "category": "Liquid Staking", "tvl": 24_513_420_117, "change_1d": 1.2, "change_7d": -0.9,
     "chains": ["Ethereum"], "url": "https://stake.lido.fi"},
    {"name": "Kamino Lend", "slug": "kamino-lend", "category": "Lending", "tvl": 2_251_740_003, "change_1d": -0.4, "change_7d": 3.1,
     "chains": ["Solana"], "url": "https://app.kamino.finance"},
    {"name": "Uniswap V3", "slug": "uniswap-v3", "category": "Dexs", "tvl": 4_620_880_410, "change_1d": 0.3, "change_7d": 1.7,
     "chains": ["Ethereum", "Base", "Arbitrum"], "url": "https://app.uniswap.org"},
]

# Solana tokens as the token list lists them: mint, symbol, name, decimals, dollar price, liquidity,
# change over a day (per cent), the day's buy and sell volume, tags.
TOKENS = [
    ("So11111111111111111111111111111111111111112", "SOL", "Wrapped SOL", 9, 187.30, 610_000_000.0, 2.65,
     1_210_000_000.0, 1_190_000_000.0, ["verified", "community", "strict"]),
    ("JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP", "Jupiter", 6, 0.8342, 41_200_000.0, 3.12,
     61_000_000.0, 58_400_000.0, ["verified", "community", "strict"]),
    ("DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "Bonk", "Bonk", 5, 0.00002871, 18_400_000.0, -1.84,
     40_100_000.0, 42_600_000.0, ["verified", "community", "meme"]),
    ("4k3Dyjzvzp8eMZWUXbBCjEvwSkkk59S5iCNLY3QrkX6R", "RAY", "Raydium", 6, 3.4120, 22_800_000.0, 0.92,
     19_300_000.0, 18_700_000.0, ["verified", "community", "strict"]),
    ("EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm", "WIF", "dogwifhat", 6, 1.0284, 14_600_000.0, -3.40,
     33_500_000.0, 35_800_000.0, ["verified", "community", "meme"]),
    ("EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v", "USDC", "USD Coin", 6, 0.99995, 900_000_000.0, 0.0,
     2_000_000_000.0, 2_000_000_000.0, ["verified", "community", "strict", "stable"]),
]

# Prediction markets as their API lists them (the dates are filled in when asked, a month ahead).
PREDICTIONS = [
    ("516710", "Will the Fed cut rates in March?", "fed-cut-march", 0.37, 1_240_331.0),
    ("516711", "Will Bitcoin reach $120,000 by June?", "btc-120k-june", 0.28, 2_031_882.0),
    ("516712", "Will ETH close the quarter above $4,000?", "eth-4000-quarter", 0.41, 880_120.0),
    ("516713", "Will a new stablecoin law pass this year?", "stablecoin-law", 0.62, 412_905.0),
    ("516714", "Will SOL flip BNB by market cap this month?", "sol-flip-bnb", 0.19, 301_446.0),
    ("516715", "Will the S&P 500 set a new high this month?", "spx-new-high", 0.71, 655_018.0),
]

DAY = 86_400

# What a broken service answers: a proxy's page, with a JSON-looking start a lenient reader might take.
GARBAGE = b'{"status": <html><body><h1>502 Bad Gateway</h1>upstream sent an invalid header</body></html>'

# Every host `settings()` names, as the path prefixes their requests come under.
SERVICES = ("/prices", "/hyperliquid", "/predictions", "/yields", "/yieldIcons", "/tvl", "/jupiter")


def decimal(value, places):
    """A price as the exchange writes it: decimal text, no exponent."""
    return f"{value:.{places}f}"


def perp_places(price):
    return 1 if price >= 10_000 else 2 if price >= 100 else 3 if price >= 10 else 5


class MarketStandIns:
    """The server, on a free port of 127.0.0.1, serving from a thread of its own until `close()`."""

    def __init__(self, garbage=()):
        self.garbage = tuple(garbage)
        self.unknown = []
        self.asked = {}
        self.lock = threading.Lock()
        stand_ins = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                stand_ins.answer(self, None)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0") or "0")
                stand_ins.answer(self, self.rfile.read(length))

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A client that went away before its answer was written (a page left, a request
                # stopped) is no failure of the stand-ins.
                if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
                    super().handle_error(request, client_address)

        self.server = Server(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def settings(self):
        """The settings that point every market host the pages read at the stand-ins."""
        return {
            "brisel.market.prices": self.origin + "/prices",
            "brisel.market.hyperliquid": self.origin + "/hyperliquid",
            "brisel.market.predictions": self.origin + "/predictions",
            "brisel.market.yields": self.origin + "/yields",
            "brisel.market.yieldIcons": self.origin + "/yieldIcons",
            "brisel.market.tvl": self.origin + "/tvl",
            "brisel.jupiter.api": self.origin + "/jupiter",
        }

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def count(self, what):
        """How often `what` ("GET /prices/api/v3/simple/price", "POST /hyperliquid/info l2Book") was asked."""
        with self.lock:
            return self.asked.get(what, 0)

    # ---- answering ----

    def answer(self, request, body):
        url = urllib.parse.urlsplit(request.path)
        query = urllib.parse.parse_qs(url.query)
        what = f"{request.command} {url.path}"
        try:
            asked = json.loads(body) if body else None
        except json.JSONDecodeError:
            asked = None
        if isinstance(asked, dict) and isinstance(asked.get("type"), str):
            what += " " + asked["type"]
        with self.lock:
            self.asked[what] = self.asked.get(what, 0) + 1
        if url.path.startswith(self.garbage):
            payload, status = GARBAGE, 200
            request.send_response(status)
            request.send_header("Content-Type", "application/json")
            request.send_header("Content-Length", str(len(payload)))
            request.end_headers()
            request.wfile.write(payload)
            return
        found = self.route(url.path, query, asked)
        if found is None:
            with self.lock:
                self.unknown.append(what if not body else f"{what} {body[:200]!r}")
            payload, status = b'{"error":"not served here"}', 404
        else:
            payload, status = json.dumps(found).encode(), 200
        request.send_response(status)
        request.send_header("Content-Type", "application/json")
        request.send_header("Content-Length", str(len(payload)))
        request.end_headers()
        request.wfile.write(payload)

    def route(self, path, query, asked):
        if path == "/prices/api/v3/simple/price":
            ids = query.get("ids", [""])[0].split(",")
            return {coin: {"usd": PRICES[coin][0], "usd_24h_change": PRICES[coin][1]} for coin in ids if coin in PRICES}
        if path == "/hyperliquid/info" and isinstance(asked, dict):
            return self.info(asked)
        if path == "/predictions/markets":
            return predictions()
        if path == "/yields/pools":
            return {"status": "success", "data": POOLS}
        if match := re.fullmatch(r"/yields/chart/([^/]+)", path):
            return pool_chart(urllib.parse.unquote(match.group(1)))
        if path == "/tvl/protocols":
            return PROTOCOLS
        if match := re.fullmatch(r"/tvl/tvl/([^/]+)", path):
            # Every protocol the pages name has a figure: the listed ones theirs, the rest one of
            # their own, the same on every ask.
            slug = urllib.parse.unquote(match.group(1))
            found = next((p for p in PROTOCOLS if p["slug"] == slug), None)
            return found["tvl"] if found else 50_000_000 + sum(map(ord, slug)) * 1_234_567
        if path == "/jupiter/tokens/v2/tag":
            return [token_entry(t) for t in TOKENS]
        if path == "/jupiter/tokens/v2/search":
            q = query.get("query", [""])[0].lower()
            return [token_entry(t) for t in TOKENS if q and (q in t[1].lower() or q in t[2].lower() or q == t[0].lower())]
        if path == "/jupiter/swap/v1/quote":
            return swap_quote(query)
        if path == "/jupiter/price/v3":
            ids = query.get("ids", [""])[0].split(",")
            return {t[0]: {"usdPrice": t[4], "decimals": t[3], "priceChange24h": t[6]} for t in TOKENS if t[0] in ids}
        return None

    def info(self, asked):
        kind = asked.get("type")
        dex = asked.get("dex")
        if kind == "metaAndAssetCtxs":
            markets = BUILDER_PERPS if dex == "xyz" else PERPS if not dex else []
            return [{"universe": [{"name": m[0], "szDecimals": m[6], "maxLeverage": m[7]} for m in markets]},
                    [perp_context(m) for m in markets]]
        if kind == "meta":
            markets = BUILDER_PERPS if dex == "xyz" else PERPS if not dex else []
            return {"universe": [{"name": m[0], "szDecimals": m[6], "maxLeverage": m[7]} for m in markets]}
        if kind == "perpDexs":
            return [None, {"name": "xyz", "fullName": "XYZ", "deployer": "0x88806a71d74ad0a510b350545c9ae490912f0888"}]
        if kind == "allMids":
            return {m[0]: decimal(m[1], perp_places(m[1])) for m in PERPS}
        market = perp(asked.get("coin") or (asked.get("req") or {}).get("coin"))
        if kind == "l2Book" and market:
            return book(market)
        if kind == "recentTrades" and market:
            return recent_trades(market)
        if kind == "candleSnapshot" and market:
            return candles(market, asked.get("req") or {})
        if kind == "clearinghouseState":
            return empty_account()
        if kind == "frontendOpenOrders":
            return []
        if kind == "spotClearinghouseState":
            return {"balances": []}
        if kind == "userAbstraction":
            return "default"
        return None


def perp(coin):
    return next((m for m in PERPS + BUILDER_PERPS if m[0] == coin), None)


def perp_context(market):
    name, px, prev, funding, oi, volume, _, _ = market
    places = perp_places(px)
    return {"markPx": decimal(px, places), "midPx": decimal(px, places), "oraclePx": decimal(px * 0.9999, places),
            "prevDayPx": decimal(prev, places), "funding": f"{funding:.7f}", "openInterest": f"{oi:.2f}",
            "dayNtlVlm": f"{volume:.1f}", "premium": "0.0001", "impactPxs": [decimal(px * 0.9999, places),
                                                                          decimal(px * 1.0001, places)]}


def book(market):
    """Nine levels a side around the mark, sizes growing away from it."""
    px = market[1]
    places = perp_places(px)
    step = px * 0.0001
    bids = [{"px": decimal(px - step * (i + 1), places), "sz": f"{0.5 + 0.75 * i:.3f}", "n": 2 + i} for i in range(9)]
    asks = [{"px": decimal(px + step * (i + 1), places), "sz": f"{0.4 + 0.8 * i:.3f}", "n": 1 + i} for i in range(9)]
    return {"coin": market[0], "time": int(time.time() * 1000), "levels": [bids, asks]}


def recent_trades(market):
    px, now = market[1], int(time.time() * 1000)
    places = perp_places(px)
    return [{"coin": market[0], "side": "B" if i % 3 else "A", "px": decimal(px * (1 + 0.00005 * ((i % 5) - 2)), places),
             "sz": f"{0.01 * (1 + i % 7):.4f}", "time": now - 2_500 * i, "hash": "0x" + f"{i:064x}", "tid": 1000 + i}
            for i in range(20)]


INTERVALS = {"1m": 60, "5m": 300, "15m": 900, "1h": 3600, "4h": 14_400, "1d": DAY, "1w": 7 * DAY}


def candles(market, req):
    """Bars from the asked start up to now, drifting from the day's opening price to the mark."""
    seconds = INTERVALS.get(req.get("interval"), 3600)
    now = time.time()
    start = max(float(req.get("startTime", 0)) / 1000, now - 500 * seconds)
    count = max(2, int((now - start) // seconds))
    prev, px = market[2], market[1]
    places = perp_places(px)
    bars = []
    for i in range(count):
        o = prev + (px - prev) * i / count
        c = prev + (px - prev) * (i + 1) / count
        wiggle = abs(px) * 0.002 * (1 + i % 3)
        t = int((start + i * seconds) * 1000)
        bars.append({"t": t, "T": t + seconds * 1000 - 1, "s": market[0], "i": req.get("interval", "1h"),
                     "o": decimal(o, places), "c": decimal(c, places), "h": decimal(max(o, c) + wiggle, places),
                     "l": decimal(min(o, c) - wiggle, places), "v": f"{120.5 + i:.2f}", "n": 300 + i})
    return bars


def empty_account():
    zero = {"accountValue": "0.0", "totalNtlPos": "0.0", "totalRawUsd": "0.0", "totalMarginUsed": "0.0"}
    return {"marginSummary": zero, "crossMarginSummary": zero, "crossMaintenanceMarginUsed": "0.0",
            "withdrawable": "0.0", "assetPositions": [], "time": int(time.time() * 1000)}


def iso(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


def predictions():
    ends = iso(time.time() + 30 * DAY)
    return [{"id": id_, "question": question, "slug": slug, "outcomes": json.dumps(["Yes", "No"]),
             "outcomePrices": json.dumps([f"{yes:.3f}", f"{1 - yes:.3f}"]), "volume24hr": volume, "endDate": ends,
             "active": True, "closed": False}
            for id_, question, slug, yes, volume in PREDICTIONS]


def pool_chart(pool_id):
    pool = next((p for p in POOLS if p["pool"] == pool_id), None)
    if not pool:
        return None
    now = time.time()
    return {"status": "success", "data": [
        {"timestamp": iso(now - (30 - i) * DAY)[:-1] + ".000Z", "tvlUsd": pool["tvlUsd"] * (0.95 + 0.05 * i / 30),
         "apy": pool["apy"] + 0.3 * ((i % 7) - 3) / 3, "apyBase": pool["apyBase"], "apyReward": pool["apyReward"]}
        for i in range(31)]}


def token_entry(token):
    mint, symbol, name, decimals, price, liquidity, change, buys, sells, tags = token
    return {"id": mint, "name": name, "symbol": symbol, "decimals": decimals, "usdPrice": price,
            "liquidity": liquidity, "isVerified": "verified" in tags, "tags": tags, "organicScore": 92.4,
            "organicScoreLabel": "high", "holderCount": 1_204_331, "mcap": price * 1e9, "fdv": price * 1.1e9,
            "stats24h": {"priceChange": change, "buyVolume": buys, "sellVolume": sells},
            "audit": {"mintAuthorityDisabled": True, "freezeAuthorityDisabled": True, "topHoldersPercentage": 12.5}}


def swap_quote(query):
    """An exact-in quote between two listed tokens at their list prices, less a tenth of a per cent
    for the route."""
    one = lambda name: query.get(name, [""])[0]
    given, wanted = (next((t for t in TOKENS if t[0] == one(name)), None) for name in ("inputMint", "outputMint"))
    if not given or not wanted or not one("amount").isdigit():
        return None
    amount = int(one("amount"))
    out = int(amount / 10 ** given[3] * given[4] / wanted[4] * 0.999 * 10 ** wanted[3])
    return {"inputMint": given[0], "inAmount": str(amount), "outputMint": wanted[0], "outAmount": str(out),
            "otherAmountThreshold": str(out * (10_000 - int(one("slippageBps") or 50)) // 10_000),
            "swapMode": "ExactIn", "slippageBps": int(one("slippageBps") or 50), "priceImpactPct": "0.0004",
            "routePlan": [{"swapInfo": {"ammKey": "58oQChx4yWmvKdwLLZzBi4ChoCc2fqCUWBkwMihLYQo2", "label": "Raydium",
                                        "inputMint": given[0], "outputMint": wanted[0], "inAmount": str(amount),
                                        "outAmount": str(out), "feeAmount": "0", "feeMint": given[0]},
                           "percent": 100}],
            "contextSlot": 312_450_118, "timeTaken": 0.004}


def main():
    stand_ins = MarketStandIns(garbage=SERVICES if "--garbage" in sys.argv[1:] else ())
    print(json.dumps(stand_ins.settings(), indent=2), flush=True)
    try:
        while True:
            time.sleep(1)
    except KeyboardInterrupt:
        pass
    finally:
        stand_ins.close()
        if stand_ins.unknown:
            print("not served:\n  " + "\n  ".join(stand_ins.unknown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
