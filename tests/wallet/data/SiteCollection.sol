// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

import {ERC721} from "@openzeppelin/contracts/token/ERC721/ERC721.sol";
import {Multicall} from "@openzeppelin/contracts/utils/Multicall.sol";

// A collection for the tests of web pages' transactions: OpenZeppelin's ERC-721, whose approve and
// transferFrom share their selectors with ERC-20's, with the multicall that batches calls to itself.
// Anyone may mint.
contract SiteCollection is ERC721, Multicall {
    constructor() ERC721("Site Collection", "SITE") {}

    function mint(address to, uint256 id) external {
        _mint(to, id);
    }
}
