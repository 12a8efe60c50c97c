// Starts velto-host on a loopback port with a data folder of its own, and Debian's Chromium beside it.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

function required(name) {
    const value = process.env[name];
    if (!value)
        throw new Error(`${name} is not set`);
    return value;
}

/** Chromium as Debian installs it; its sandbox refuses to run as root. */
export function launchBrowser() {
    const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
    return chromium.launch({ executablePath, args });
}

function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

async function sleep(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

export class Host {
    /** Serves the sample surveys, or those of another folder. */
    static async start(surveys = required('VELTO_SURVEYS')) {
        const host = new Host(mkdtempSync(path.join(tmpdir(), 'velto-host-')), await freePort(), surveys);
        await host.#launch();
        return host;
    }

    constructor(dataFolder, port, surveys) {
        this.dataFolder = dataFolder;
        this.surveys = surveys;
        this.port = port;
        this.baseUrl = `http://127.0.0.1:${port}/`;
        this.output = '';
    }

    startAddress(survey, more = '') {
        return `${this.baseUrl}cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=${survey}${more}`;
    }

    /** Stops the host as an administrator would and starts it again on the same data. */
    async restart() {
        await this.#terminate();
        await this.#launch();
    }

    async stop() {
        try {
            await this.#terminate();
        } finally {
            rmSync(this.dataFolder, { recursive: true, force: true });
        }
    }

    async #launch() {
        const args = ['--surveys', this.surveys, '--data', this.dataFolder, '--port', String(this.port),
                      '--base-url', this.baseUrl];
        this.process = spawn(required('VELTO_HOST'), args, { stdio: ['ignore', 'pipe', 'pipe'] });
        const exited = new Promise((resolve) => this.process.once('exit', (code, signal) => resolve({ code, signal })));
        this.exited = exited;
        for (const stream of [this.process.stdout, this.process.stderr])
            stream.on('data', (bytes) => { this.output += bytes; });

        // Ready once it answers at all; it ends with a message when it cannot start.
        for (let attempt = 0; attempt < 200; ++attempt) {
            const ended = await Promise.race([exited, sleep(50).then(() => null)]);
            if (ended)
                throw new Error(`velto-host ended (${ended.code ?? ended.signal}):\n${this.output}`);
            try {
                await fetch(this.baseUrl, { signal: AbortSignal.timeout(1000) });
                return;
            } catch {
                // Not listening yet.
            }
        }
        throw new Error(`velto-host did not answer on port ${this.port}:\n${this.output}`);
    }

    async #terminate() {
        if (!this.process || this.process.exitCode !== null || this.process.signalCode !== null)
            return;
        this.process.kill('SIGTERM');
        const { code, signal } = await this.exited;
        if (code !== 0)
            throw new Error(`velto-host ended with ${code ?? signal} after SIGTERM:\n${this.output}`);
    }
}
