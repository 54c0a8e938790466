/*
 * Declares two keeper functions with plain integer interfaces and defines neither.
 */
#pragma once
void keeper_initsaves();
int keeper_fallangle(int a,
                     int b);
