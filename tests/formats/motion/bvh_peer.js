// Prints what the npm package bvh-loader reads of a BVH file, on one line:
// joints (end sites apart), end sites, channels, rows, frames per second
// and the values of the first row.
// Usage: node bvh_peer.js <bvh-loader package folder> <file.bvh>
//
// The package is an ES module written for browsers; its parser is taken
// as text, its "export" words dropped, and run in a context of its own,
// then fed the file's two parts as its own parse_file would.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const source = fs.readFileSync(path.join(process.argv[2], 'module', 'bvh-loader.js'), 'utf8')
    .replace(/^export\s+(default\s+)?/mg, '');
const context = vm.createContext({ console });
vm.runInContext(source + '\nthis.MEBvh = MEBvh;\n', context);

const text = fs.readFileSync(process.argv[3], 'utf8');
const parts = text.split('MOTION');
const bvh = new context.MEBvh();
bvh._parse_hierarchy(parts[0]);
bvh.parse_motion(parts[1] || '');

let joints = 0;
let sites = 0;
let channels = 0;
for (const name of Object.keys(bvh.joints)) {
    const joint = bvh.joints[name];
    if (joint.name.endsWith('_end') && joint.channels.length === 0 && joint.children.length === 0)
        ++sites;
    else
        ++joints;
    channels += joint.channels.length;
}
const rows = bvh.keyframes ? bvh.keyframes.length : 0;
const values = rows > 0 ? bvh.keyframes[0].length : 0;
console.log(`joints ${joints} sites ${sites} channels ${channels} rows ${rows} fps ${bvh.fps} values ${values}`);
