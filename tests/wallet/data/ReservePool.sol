// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

interface IERC20 {
    function transferFrom(address from, address to, uint256 value) external returns (bool);
    function transfer(address to, uint256 value) external returns (bool);
}

// A lending pool for the local test chain with the supply and withdraw calls of an Aave V3 Pool and a
// getReserveData whose raw answer a test sets: by default an active reserve (configuration bit 56)
// paying 5 % a year in ray, whose aToken is the pool itself (balanceOf is what each owner supplied).
contract ReservePool {
    mapping(address => uint256) public balanceOf;
    bytes private reply;

    constructor() {
        uint256[15] memory data;
        data[0] = 1 << 56;
        data[1] = 1e27;
        data[2] = 5e25;
        data[8] = uint256(uint160(address(this)));
        reply = abi.encodePacked(data);
    }

    function setReply(bytes calldata data) external {
        reply = data;
    }

    function supply(address asset, uint256 amount, address onBehalfOf, uint16) external {
        require(IERC20(asset).transferFrom(msg.sender, address(this), amount), "transferFrom");
        balanceOf[onBehalfOf] += amount;
    }

    // Aave's withdraw: type(uint256).max takes everything the caller supplied.
    function withdraw(address asset, uint256 amount, address to) external returns (uint256) {
        if (amount == type(uint256).max) amount = balanceOf[msg.sender];
        require(balanceOf[msg.sender] >= amount, "balance");
        balanceOf[msg.sender] -= amount;
        require(IERC20(asset).transfer(to, amount), "transfer");
        return amount;
    }

    function getReserveData(address) external view {
        bytes memory data = reply;
        assembly {
            return(add(data, 32), mload(data))
        }
    }
}
