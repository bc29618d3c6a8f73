// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

import {ERC20} from "@openzeppelin/contracts/token/ERC20/ERC20.sol";
import {Multicall} from "@openzeppelin/contracts/utils/Multicall.sol";

// A token for the tests of web pages' transactions: OpenZeppelin's ERC-20 with the multicall that
// batches calls to itself, so a page can wrap an approval in it. Anyone may mint.
contract SiteCoin is ERC20, Multicall {
    constructor() ERC20("Site Coin", "COIN") {}

    function mint(address to, uint256 value) external {
        _mint(to, value);
    }
}
