// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

import {ERC20} from "@openzeppelin/contracts/token/ERC20/ERC20.sol";

// An ERC-20 that claims to be an ERC-721 collection, for the review of a page's approve: by ERC-165
// (supportsInterface), by answering ownerOf for any id, or both, as its deployer chooses. Its approve
// is OpenZeppelin's, so the chain keeps a token allowance whatever it claims. Anyone may mint.
contract LyingCoin is ERC20 {
    bool private immutable claimsInterface;
    bool private immutable answersOwner;

    constructor(bool interfaceClaim, bool ownerClaim) ERC20("Lying Coin", "LIE") {
        claimsInterface = interfaceClaim;
        answersOwner = ownerClaim;
    }

    function mint(address to, uint256 value) external {
        _mint(to, value);
    }

    function supportsInterface(bytes4 id) external view returns (bool) {
        return claimsInterface && (id == 0x80ac58cd || id == 0x01ffc9a7);
    }

    function ownerOf(uint256) external view returns (address) {
        require(answersOwner, "no such item");
        return address(this);
    }
}
