// Encodes Aave V3 reserve data the way a Pool's getReserveData answers it, with ethers' ABI coder, so
// the wallet's reading of the answer (which words hold the liquidity rate and the aToken) can be
// compared with an independent encoder of the same layout.
//
// Input (stdin): a JSON array of cases, each the fifteen fields of the reserve in order (numbers as
// decimal text, addresses as hex text). Output (stdout): per case { hex, rate, aToken }: the encoded
// answer (0x hex), and the rate and aToken read back by ethers.

import { readFileSync } from 'node:fs';
import { AbiCoder } from 'ethers';

const reserve =
  'tuple(uint256 configuration, uint128 liquidityIndex, uint128 currentLiquidityRate, ' +
  'uint128 variableBorrowIndex, uint128 currentVariableBorrowRate, uint128 currentStableBorrowRate, ' +
  'uint40 lastUpdateTimestamp, uint16 id, address aTokenAddress, address stableDebtTokenAddress, ' +
  'address variableDebtTokenAddress, address interestRateStrategyAddress, uint128 accruedToTreasury, ' +
  'uint128 unbacked, uint128 isolationModeTotalDebt)';

const coder = AbiCoder.defaultAbiCoder();
const cases = JSON.parse(readFileSync(0, 'utf8'));
const out = cases.map((fields) => {
  const hex = coder.encode([reserve], [fields]);
  const [decoded] = coder.decode([reserve], hex);
  return { hex, rate: decoded.currentLiquidityRate.toString(), aToken: decoded.aTokenAddress };
});
process.stdout.write(JSON.stringify(out));
