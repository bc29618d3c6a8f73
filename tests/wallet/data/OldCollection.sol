// SPDX-License-Identifier: MIT
pragma solidity ^0.8.0;

// A collection as compilers before 0.8 built it: setApprovalForAll reads its flag as a whole word and
// any value other than 0 counts as true, where a newer compiler refuses anything but 0 or 1. The
// review of a page's setApprovalForAll is checked against what this contract records.
contract OldCollection {
    fallback() external {
        assembly {
            switch shr(224, calldataload(0))
            // setApprovalForAll(address,bool)
            case 0xa22cb465 {
                mstore(0, caller())
                mstore(32, calldataload(4))
                sstore(keccak256(0, 64), iszero(iszero(calldataload(36))))
                stop()
            }
            // isApprovedForAll(address,address)
            case 0xe985e9c5 {
                mstore(0, calldataload(4))
                mstore(32, calldataload(36))
                mstore(0, sload(keccak256(0, 64)))
                return(0, 32)
            }
            default { revert(0, 0) }
        }
    }
}
