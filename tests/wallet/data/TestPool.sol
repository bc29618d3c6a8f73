// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

interface IERC20 {
    function transfer(address to, uint256 value) external returns (bool);
    function transferFrom(address from, address to, uint256 value) external returns (bool);
}

// A lending pool for the local test chain with the calls and the reserve layout of an Aave V3 Pool:
// it takes deposits of any token, is its own aToken (balanceOf is what each owner supplied), and
// pays a fixed rate of 5 % a year in ray. refuse() always reverts, for a call that fails on chain.
contract TestPool {
    uint256 public constant RATE = 5e25;
    mapping(address => uint256) public balanceOf;

    function supply(address asset, uint256 amount, address onBehalfOf, uint16) external {
        require(IERC20(asset).transferFrom(msg.sender, address(this), amount), "transferFrom");
        balanceOf[onBehalfOf] += amount;
    }

    function withdraw(address asset, uint256 amount, address to) external returns (uint256) {
        uint256 held = balanceOf[msg.sender];
        if (amount == type(uint256).max) amount = held;
        require(held >= amount, "balance");
        balanceOf[msg.sender] = held - amount;
        require(IERC20(asset).transfer(to, amount), "transfer");
        return amount;
    }

    function getReserveData(address) external view returns (uint256[15] memory data) {
        data[1] = 1e27;
        data[2] = RATE;
        data[8] = uint256(uint160(address(this)));
    }

    function refuse() external pure {
        revert("refused");
    }
}
