// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

import {ERC1155} from "@openzeppelin/contracts/token/ERC1155/ERC1155.sol";

// Items for the tests of web pages' transactions: OpenZeppelin's ERC-1155, whose batch transfer moves
// several ids and amounts at once. Anyone may mint.
contract SiteItems is ERC1155 {
    constructor() ERC1155("") {}

    function mint(address to, uint256 id, uint256 amount) external {
        _mint(to, id, amount, "");
    }
}
