// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

// A token for the tests of web pages' transactions: ERC-20 moves and approvals with
// increaseAllowance, an NFT collection's setApprovalForAll, and Permit2's approve(token, spender,
// amount, expiration). Its symbol() and decimals() answer the raw bytes it was made with (a bytes32,
// an ABI string, anything), so one contract stands for every kind of token a page may name. Anyone
// may mint, and every call may carry coin.
contract SiteToken {
    mapping(address => uint256) public balanceOf;
    mapping(address => mapping(address => uint256)) public allowance;
    mapping(address => mapping(address => bool)) public isApprovedForAll;
    mapping(address => mapping(address => mapping(address => uint160))) public permits;
    bytes private symbolAnswer;
    bytes private decimalsAnswer;

    event Transfer(address indexed from, address indexed to, uint256 value);
    event Approval(address indexed owner, address indexed spender, uint256 value);
    event ApprovalForAll(address indexed owner, address indexed operator, bool approved);

    constructor(bytes memory symbol_, bytes memory decimals_) {
        symbolAnswer = symbol_;
        decimalsAnswer = decimals_;
    }

    function mint(address to, uint256 value) external payable {
        balanceOf[to] += value;
        emit Transfer(address(0), to, value);
    }

    function transfer(address to, uint256 value) external payable returns (bool) {
        _move(msg.sender, to, value);
        return true;
    }

    function approve(address spender, uint256 value) external payable returns (bool) {
        allowance[msg.sender][spender] = value;
        emit Approval(msg.sender, spender, value);
        return true;
    }

    function increaseAllowance(address spender, uint256 added) external payable returns (bool) {
        allowance[msg.sender][spender] += added;
        emit Approval(msg.sender, spender, allowance[msg.sender][spender]);
        return true;
    }

    function transferFrom(address from, address to, uint256 value) external payable returns (bool) {
        if (from != msg.sender) {
            uint256 allowed = allowance[from][msg.sender];
            require(allowed >= value, "allowance");
            allowance[from][msg.sender] = allowed - value;
        }
        _move(from, to, value);
        return true;
    }

    function setApprovalForAll(address operator, bool approved) external payable {
        isApprovedForAll[msg.sender][operator] = approved;
        emit ApprovalForAll(msg.sender, operator, approved);
    }

    function approve(address token, address spender, uint160 amount, uint48 expiration) external payable {
        require(expiration > 0, "expiration");
        permits[msg.sender][token][spender] = amount;
    }

    fallback() external {
        bytes memory answer;
        if (msg.sig == 0x95d89b41) answer = symbolAnswer;
        else if (msg.sig == 0x313ce567) answer = decimalsAnswer;
        else revert("no such function");
        assembly {
            return(add(answer, 32), mload(answer))
        }
    }

    function _move(address from, address to, uint256 value) private {
        require(balanceOf[from] >= value, "balance");
        balanceOf[from] -= value;
        balanceOf[to] += value;
        emit Transfer(from, to, value);
    }
}
